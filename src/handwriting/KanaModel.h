#pragma once
#include <QByteArray>

namespace sw {

// The kana model the build trains (sw_train_kana) from the shipped KanjiVG
// strokes; empty if it is missing from the program.
QByteArray ShippedKanaModel();

} // namespace sw
