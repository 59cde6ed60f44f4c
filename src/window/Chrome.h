#pragma once
#include <QPoint>
#include <QString>

#include <stdexcept>

class QWidget;

namespace sw {

class Frame;
class PictureBox;
struct ScreenMetrics;

// A raised run-time error with its classic number (5 invalid argument,
// 384 window not in the normal state).
struct RuntimeError : std::runtime_error {
    explicit RuntimeError(int number) : std::runtime_error("run-time error " + std::to_string(number)), Number(number) {}
    int Number;
};

// The border styles of a window.
enum BorderStyle : short { bsNone = 0, bsFixedSingle, bsSizable, bsFixedDialog, bsFixedToolWindow, bsSizableToolWindow };

// Changes the border style of a top-level window at run time. A fixed
// style keeps the user from resizing the window; the program still may.
void SetBorderStyle(QWidget* Form, short Style);
// Sizes a window from code, also one with a fixed border.
void SetFormSize(QWidget* Form, int width, int height);
// After a change of window state: a fixed border gives way while the window
// is maximized and holds the size again when it returns to normal.
void KeepFixedBorder(QWidget* Form);
// The top-left corner of the window's frame in the normal state, also while
// it is minimized or maximized.
QPoint NormalFramePosition(const QWidget& Form);

// The logical-font record handed to the drawing layer for rotated text.
struct LogFont {
    int lfHeight = 0;
    int lfWidth = 0;
    int lfEscapement = 0;
    int lfOrientation = 0;
    int lfWeight = 400;
    unsigned char lfItalic = 0;
    unsigned char lfUnderline = 0;
    unsigned char lfStrikeOut = 0;
    unsigned char lfCharSet = 1;
    unsigned char lfOutPrecision = 4;
    unsigned char lfClipPrecision = 0;
    unsigned char lfQuality = 4;
    unsigned char lfPitchAndFamily = 2;
    QString lfFaceName;  // at most 32 characters
};

// Fills the record from a font (size in points, screen twips per pixel in y).
LogFont MakeLogFont(const QString& faceName, double pointSize, bool bold, bool italic, double twipsPerPixelY,
                    short angle);

// Draws Text at the target's current position, turned by Angle degrees
// counter-clockwise. Never fails loudly.
void PrintRotated(PictureBox* Target, const QString& Text, short Angle);

// The main window's frame chrome: the main frame centred in the client
// area, its shadow and light edges, and in the netbook layout the rotated
// caption strip down the left side.
class WindowChrome {
public:
    WindowChrome(QWidget& window, Frame& main, Frame& shadow, Frame& light, PictureBox& caption,
                 const ScreenMetrics& metrics);

    // The borderless netbook layout draws its own caption and edges.
    void setNetbookMode() { netbook_ = true; }
    bool netbookMode() const { return netbook_; }

    // After every change of the window's size or state.
    void Form_Resize();
    void SetCaption();

private:
    QWidget& w_;
    Frame& fMain_;
    Frame& fShadow_;
    Frame& fLight_;
    PictureBox& pCap_;
    const ScreenMetrics& m_;
    bool netbook_ = false;
};

} // namespace sw
