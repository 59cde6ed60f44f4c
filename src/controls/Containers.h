#pragma once
#include "Control.h"

#include <QImage>
#include <QWidget>

namespace sw {

// A frame: a container with a back colour, with or without a border.
class Frame : public Control<QWidget> {
    Q_OBJECT
public:
    explicit Frame(QWidget* parent = nullptr);
    void setBorder(bool b) { border_ = b; update(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool border_ = false;
};

// A picture box whose drawing goes to a persistent image (it keeps what was
// drawn when covered). It has a current drawing position in twips.
class PictureBox final : public Control<QWidget> {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Clears the drawing to the back colour and resets the position.
    void Cls();
    double CurrentX() const { return currentX_; }
    double CurrentY() const { return currentY_; }
    void setCurrentX(double tw) { currentX_ = tw; }
    void setCurrentY(double tw) { currentY_ = tw; }
    // Height of text in the control's font, in twips.
    int TextHeight(const QString& text) const;
    // The persistent drawing, for the routines that draw into it.
    QImage& image();
    void Refresh() { update(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QImage image_;
    double currentX_ = 0;
    double currentY_ = 0;
};

} // namespace sw
