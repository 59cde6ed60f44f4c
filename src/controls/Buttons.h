#pragma once
#include "Control.h"

#include <QAbstractButton>

namespace sw {

// Common painting and caption handling of the push-style controls. A caption
// marks its access key with "&" ("&&" is a literal "&").
class ButtonBase : public Control<QAbstractButton> {
    Q_OBJECT
public:
    explicit ButtonBase(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void setCaption(const QString& caption);

    QSize sizeHint() const override;

signals:
    // Raised by a user's click and by a value change from code.
    void Click();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    // Drawn pressed (value on) or raised.
    virtual bool drawnDown() const { return isDown(); }
    // Latched down by its value: drawn with the light checked pattern.
    virtual bool latched() const { return false; }
    void paintFace(bool down);
};

// A chart cell: a push button with Unicode caption.
class UniButton final : public ButtonBase {
    Q_OBJECT
public:
    explicit UniButton(QWidget* parent = nullptr);
};

// A push button of the window chrome (graphical style).
class CommandButton final : public ButtonBase {
    Q_OBJECT
public:
    explicit CommandButton(QWidget* parent = nullptr);
};

// A two-state switch. Setting its value from code raises Click just as a
// user's click does, also while the control is disabled; a disabled control
// ignores the user. Graphical style looks like a toggle button that stays
// down while on; standard style is a box with a check mark and the caption.
class CheckBox : public ButtonBase {
    Q_OBJECT
public:
    enum class Style { Standard, Graphical };
    explicit CheckBox(Style style = Style::Graphical, QWidget* parent = nullptr);

    int Value() const { return value_; }
    void setValue(int value);

protected:
    bool drawnDown() const override { return value_ != 0 || isDown(); }
    bool latched() const override { return value_ != 0; }
    void paintEvent(QPaintEvent*) override;

private:
    Style style_;
    int value_ = 0;
};

// The control pack's Unicode check box (graphical style).
class UniCheck final : public CheckBox {
    Q_OBJECT
public:
    explicit UniCheck(QWidget* parent = nullptr) : CheckBox(Style::Graphical, parent) {}
};

// An option of a group: the options with the same parent widget exclude
// each other. Selecting one from code raises its Click when its value
// changes; a user's click on an unselected option selects it.
class UniOption final : public ButtonBase {
    Q_OBJECT
public:
    explicit UniOption(QWidget* parent = nullptr);

    bool Value() const { return value_; }
    void setValue(bool value);

protected:
    bool drawnDown() const override { return value_ || isDown(); }
    bool latched() const override { return value_; }

private:
    bool value_ = false;
};

} // namespace sw
