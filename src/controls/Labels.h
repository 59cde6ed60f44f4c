#pragma once
#include "Control.h"

#include <QWidget>

namespace sw {

// A plain label: caption, colours, alignment, opaque or transparent.
class Label : public Control<QWidget> {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);

    void setAlignment(Qt::Alignment a) { align_ = a; update(); }
    void setTransparent(bool t) { transparent_ = t; update(); }
    bool Transparent() const { return transparent_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString caption_;
    Qt::Alignment align_ = Qt::AlignLeft | Qt::AlignTop;
    bool transparent_ = false;
};

// The control pack's Unicode label: transparent, sizes itself to its text
// and raises Change after every caption assignment, when its new size is
// known (also for the same text: a new font may have changed the size).
class UniLabel final : public Control<QWidget> {
    Q_OBJECT
public:
    explicit UniLabel(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    // Ends a sign shown.
    void setCaption(const QString& caption);

    // Signs drawn by the label itself, the same on every machine: no font
    // is sure to have their glyphs.
    enum class Sign { None, Loudspeaker };
    // Draws sign in the fore colour, as large as a kana of the label's
    // font, instead of the caption; caption stays what a screen reader
    // reads. Raises Change as setCaption does.
    void showSign(Sign sign, const QString& caption);

signals:
    void Change();

protected:
    void paintEvent(QPaintEvent*) override;
    void fontChanged() override { autoSize(); }

private:
    void autoSize();
    QSizeF signSize() const;
    QString caption_;
    Sign sign_ = Sign::None;
};

} // namespace sw
