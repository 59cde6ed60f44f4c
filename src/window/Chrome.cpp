/*
 * Sets window borders and sizes, and lays out and draws the window's own frame. The style number
 * lives in the form's BorderStyle property and a pinned size in its FixedSize property:
 * SetBorderStyle and SetFormSize write them, and KeepFixedBorder reads them after a change of
 * state. WindowChrome places the main frame and its edges in twips; in netbook mode it also draws
 * the title through PrintRotated, which builds its font from MakeLogFont's record.
 */
#include "Chrome.h"

#include "controls/Containers.h"
#include "controls/Twips.h"

#include <QPainter>
#include <QWindow>

#include <cmath>

namespace sw {

namespace {

bool fixedStyle(short style)
{
    return style == bsFixedSingle || style == bsFixedDialog || style == bsFixedToolWindow;
}

bool hasFixedBorder(const QWidget* form)
{
    return fixedStyle(static_cast<short>(form->property("BorderStyle").toInt()));
}

void freeSize(QWidget* form)
{
    form->setMinimumSize(0, 0);
    form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

} // namespace

void SetFormSize(QWidget* Form, int width, int height)
{
    // A size is pinned and remembered only outside the maximized and full-screen states; in those
    // the window is merely resized.
    if (hasFixedBorder(Form) && !(Form->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        Form->setFixedSize(width, height);  // the size hints tell the window manager
        Form->setProperty("FixedSize", QSize(width, height));
    } else {
        Form->resize(width, height);
    }
}

void KeepFixedBorder(QWidget* Form)
{
    if (!hasFixedBorder(Form))
        return;
    if (Form->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        // With minimum and maximum size still equal, the window could not fill the screen.
        freeSize(Form);
    } else {
        // Without a remembered size the property gives an invalid QSize, and the present size is
        // pinned instead.
        const QSize fixed = Form->property("FixedSize").toSize();
        Form->setFixedSize(fixed.isValid() ? fixed : Form->size());
    }
}

QPoint NormalFramePosition(const QWidget& Form)
{
    if (!(Form.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return Form.pos();
    // With the client area at (100, 130) and pos() at (92, 100) the frame takes (8, 30), so a
    // normal client area at (300, 230) gives (292, 200).
    const QRect normal = Form.normalGeometry();
    if (!normal.isValid())
        return Form.pos();
    // normalGeometry() is the client area; the frame sits around it.
    return normal.topLeft() - (Form.geometry().topLeft() - Form.pos());
}

void SetBorderStyle(QWidget* Form, short Style)
{
    // Both checks come before the first change, so a throw leaves the window as it was.
    if (Style < bsNone || Style > bsSizableToolWindow || Form == nullptr || !Form->isWindow())
        throw RuntimeError(5);
    if (Form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        throw RuntimeError(384);

    const bool wasVisible = Form->isVisible();
    Qt::WindowFlags flags = Qt::Window;
    switch (Style) {
    case bsNone:
        flags |= Qt::FramelessWindowHint;
        break;
    case bsFixedSingle:
    case bsFixedDialog:
        flags |= Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
        break;
    case bsFixedToolWindow:
    case bsSizableToolWindow:
        flags |= Qt::Tool;
        break;
    default:
        break;
    }
    Form->setWindowFlags(flags);
    // Stored before SetFormSize is called below, which reads it to decide whether to pin the size.
    Form->setProperty("BorderStyle", static_cast<int>(Style));
    // Same caption again, then one pixel narrower and back: the frame is
    // rebuilt for the new style.
    Form->setWindowTitle(Form->windowTitle());
    const QRect g = Form->geometry();
    // A size pinned under the former style would block the resizing that follows.
    freeSize(Form);
    Form->resize(g.width() - 1, g.height());
    Form->resize(g.width(), g.height());
    if (fixedStyle(Style))
        SetFormSize(Form, g.width(), g.height());
    if (wasVisible)
        Form->show();  // changing the flags hides a shown window
}

LogFont MakeLogFont(const QString& faceName, double pointSize, bool bold, bool italic, double twipsPerPixelY,
                    short angle)
{
    LogFont lf;
    // A point is 20 twips: 12 points at 15 twips per pixel give -16. The minus sign marks a
    // character height, not a cell height.
    lf.lfHeight = twipsPerPixelY > 0 ? static_cast<int>(std::lround(-20.0 * pointSize / twipsPerPixelY)) : 0;
    lf.lfEscapement = angle * 10;
    lf.lfWeight = bold ? 700 : 400;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfFaceName = faceName.left(32);
    return lf;
}

void PrintRotated(PictureBox* Target, const QString& Text, short Angle)
{
    if (Target == nullptr)
        return;
    const QFont f = Target->font();
    const LogFont lf =
        MakeLogFont(Target->FontName(), Target->FontSize(), Target->FontBold(), f.italic(), Twips::screen().perPixelY, Angle);
    // Draw from the record, as the platform would create the font from it.
    QFont rotated = FontMap::font(lf.lfFaceName, 0, lf.lfWeight >= 700);
    // Qt refuses a pixel size of 0 or less, hence the lower limit of 1.
    rotated.setPixelSize(std::max(1, std::abs(lf.lfHeight)));
    rotated.setItalic(lf.lfItalic != 0);
    rotated.setUnderline(lf.lfUnderline != 0);
    rotated.setStrikeOut(lf.lfStrikeOut != 0);
    rotated.setStyleStrategy(lf.lfQuality == 4 ? QFont::PreferAntialias : QFont::PreferDefault);

    QPainter p(&Target->image());
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(rotated);
    p.setPen(Target->ForeColor());
    p.translate(Target->CurrentX() / Twips::screen().perPixelX, Target->CurrentY() / Twips::screen().perPixelY);
    // Qt turns clockwise for positive angles, the record counter-clockwise: 900 tenths of a degree
    // become -90.
    p.rotate(-lf.lfEscapement / 10.0);
    // The position is the top left of the text cell.
    p.drawText(QPointF(0, QFontMetricsF(rotated).ascent()), Text);
    p.end();
    Target->Refresh();
}

WindowChrome::WindowChrome(QWidget& window, Frame& main, Frame& shadow, Frame& light, PictureBox& caption,
                           const ScreenMetrics& metrics)
    : w_(window), fMain_(main), fShadow_(shadow), fLight_(light), pCap_(caption), m_(metrics)
{
}

void WindowChrome::Form_Resize()
{
    const int tx = m_.perPixelX;
    const int ty = m_.perPixelY;
    const int clientW = w_.width() * tx;
    const int clientH = w_.height() * ty;
    fMain_.setLeft((clientW - fMain_.Width()) / 2);
    fMain_.setTop((clientH - fMain_.Height()) / 2);
    fShadow_.Move(fMain_.Left() + 4 * tx, fMain_.Top() + 4 * ty, fMain_.Width(), fMain_.Height());
    // One pixel wider and higher than the main frame and shifted by as much, so it sticks out only
    // at the left and top.
    fLight_.Move(fMain_.Left() - tx, fMain_.Top() - ty, fMain_.Width() + tx, fMain_.Height() + ty);
    const bool maximized = w_.windowState() & Qt::WindowMaximized;
    fShadow_.setVisible(maximized);
    fLight_.setVisible(maximized);
    if (netbook_) {
        fShadow_.setVisible(true);
        fLight_.setVisible(true);
        SetCaption();
    }
}

void WindowChrome::SetCaption()
{
    PictureBox* cap = &pCap_;
    cap->Cls();
    const int textHeight = cap->TextHeight(w_.windowTitle());
    const int clientH = w_.height() * m_.perPixelY;
    // The title is drawn turned, so its text height sets the strip's width.
    cap->Move(0, 0, textHeight + 5 * m_.perPixelY, clientH);
    const QIcon icon = w_.windowIcon();
    if (!icon.isNull()) {
        // This painter ends with the block, before PrintRotated opens its own: an image takes only
        // one active painter at a time.
        QPainter p(&cap->image());
        const int side = std::min(cap->width() - 2, 32);
        p.drawPixmap(1, 0, icon.pixmap(QSize(side, side), cap->devicePixelRatioF()));
    }
    cap->Refresh();
    cap->setCurrentX(m_.perPixelX);
    // Three pixels above the bottom; at 90 degrees the title runs upward from here.
    cap->setCurrentY(clientH - 3 * m_.perPixelY);
    PrintRotated(cap, w_.windowTitle(), 90);
}

} // namespace sw
