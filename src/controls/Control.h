#pragma once
#include "FontMap.h"
#include "Twips.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace sw {

// The name a screen reader reads for w. Qt announces each call itself, the
// same name again too: only a change is passed on.
inline void SetAccessibleText(QWidget* w, const QString& name)
{
    if (w->accessibleName() != name)
        w->setAccessibleName(name);
}

// What every control of the window carries: position and size in twips,
// colours, a font chosen by face name, visibility and enabled state.
// W is the Qt widget class the control is built on.
template <class W>
class Control : public W {
public:
    explicit Control(QWidget* parent = nullptr) : W(parent) { applyFont(); }

    int Left() const { return this->x() * Twips::screen().perPixelX; }
    int Top() const { return this->y() * Twips::screen().perPixelY; }
    int Width() const { return this->width() * Twips::screen().perPixelX; }
    int Height() const { return this->height() * Twips::screen().perPixelY; }
    void setLeft(int tw) { this->move(Twips::toPxX(tw), this->y()); }
    void setTop(int tw) { this->move(this->x(), Twips::toPxY(tw)); }
    void setWidth(int tw) { this->resize(Twips::toPxX(tw), this->height()); }
    void setHeight(int tw) { this->resize(this->width(), Twips::toPxY(tw)); }
    // Left, top, width and height in twips.
    void Move(int left, int top, int width, int height)
    {
        this->setGeometry(Twips::toPxX(left), Twips::toPxY(top), Twips::toPxX(width), Twips::toPxY(height));
    }

    // The control's own enabled flag, whatever its containers say.
    bool Enabled() const { return !this->testAttribute(Qt::WA_ForceDisabled); }
    // The control's own visibility flag, whether or not its window is shown.
    bool Visible() const { return !this->isHidden(); }

    QColor ForeColor() const { return fore_; }
    QColor BackColor() const { return back_; }
    void setForeColor(const QColor& c)
    {
        if (c == fore_)
            return;
        fore_ = c;
        colorsChanged();
        this->update();
    }
    void setBackColor(const QColor& c)
    {
        if (c == back_)
            return;
        back_ = c;
        colorsChanged();
        this->update();
    }

    QString FontName() const { return fontName_; }
    double FontSize() const { return fontSize_; }
    bool FontBold() const { return fontBold_; }
    void setFontName(const QString& name) { setFontFace(name, fontSize_, fontBold_); }
    void setFontSize(double points) { setFontFace(fontName_, points, fontBold_); }
    void setFontBold(bool bold) { setFontFace(fontName_, fontSize_, bold); }
    // Name, size and weight at once: the font is made (and an auto-sized
    // control measured) once instead of after each of the three.
    void setFontFace(const QString& name, double points, bool bold)
    {
        if (name == fontName_ && points == fontSize_ && bold == fontBold_)
            return;
        fontName_ = name;
        fontSize_ = points;
        fontBold_ = bold;
        applyFont();
    }

    QString ToolTipText() const { return this->toolTip(); }
    void setToolTipText(const QString& tip) { this->setToolTip(tip); }

protected:
    // The text as the control's font draws it (symbol fonts mapped).
    QString shown(const QString& text) const { return FontMap::displayText(fontName_, text); }
    virtual void fontChanged() {}
    virtual void colorsChanged() {}

private:
    void applyFont()
    {
        this->setFont(FontMap::font(fontName_, fontSize_, fontBold_));
        fontChanged();
        this->update();
    }

    QColor fore_ = Qt::black;
    QColor back_ = QColor(212, 208, 200);  // the classic button face
    QString fontName_ = QStringLiteral("Tahoma");
    double fontSize_ = 8.25;
    bool fontBold_ = false;
};

} // namespace sw
