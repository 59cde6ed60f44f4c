#pragma once

#include <QString>

class QWidget;

namespace sw {

// Tells Qt how a screen reader sees the pack's own controls; the first
// control made calls it, later calls do nothing.
void UseControlAccessibility();
// Announces that w's on or off state changed.
void AnnounceChecked(QWidget* w);
// A caption without its access-key marks ("&&" is a literal "&").
QString PlainCaption(const QString& caption);

} // namespace sw
