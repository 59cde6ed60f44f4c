#include "Accessibility.h"

#include "Buttons.h"
#include "Labels.h"

#include <QAccessibleWidget>

namespace sw {

namespace {

// A switch or an option: drawn as a button, but on or off. Qt would offer
// it as a plain push button, with no state to read, and a switch of the
// graphical style looks like one.
class TwoStateInterface final : public QAccessibleWidget {
public:
    TwoStateInterface(ButtonBase* b, QAccessible::Role role) : QAccessibleWidget(b, role) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = on();
        s.pressed = button()->isDown();
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty())
            s = PlainCaption(button()->Caption());
        return s;
    }
    QStringList actionNames() const override { return QStringList{toggleAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& action) override
    {
        if (action == toggleAction() || action == pressAction())
            button()->click();  // as the user's click, so a disabled one ignores it
        else
            QAccessibleWidget::doAction(action);
    }

private:
    ButtonBase* button() const { return static_cast<ButtonBase*>(widget()); }
    bool on() const
    {
        if (auto* c = qobject_cast<const CheckBox*>(object()))
            return c->Value() != 0;
        if (auto* o = qobject_cast<const UniOption*>(object()))
            return o->Value();
        return false;
    }
};

QAccessibleInterface* controlInterface(const QString&, QObject* o)
{
    if (auto* c = qobject_cast<CheckBox*>(o))
        return new TwoStateInterface(c, QAccessible::CheckBox);  // AT-SPI shows no "checkable" on a button
    if (auto* u = qobject_cast<UniOption*>(o))
        return new TwoStateInterface(u, QAccessible::RadioButton);
    // Drawn text, not a container: a reader reads it as a label.
    if (qobject_cast<Label*>(o) || qobject_cast<UniLabel*>(o))
        return new QAccessibleWidget(static_cast<QWidget*>(o), QAccessible::StaticText);
    return nullptr;
}

} // namespace

void UseControlAccessibility()
{
    static const bool installed = (QAccessible::installFactory(&controlInterface), true);
    (void)installed;
}

QString PlainCaption(const QString& caption)
{
    QString r;
    r.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                r += caption[++i];
            continue;
        }
        r += caption[i];
    }
    return r;
}

// Value changes are announced as a change of the checked state.
void AnnounceChecked(QWidget* w)
{
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent e(w, changed);
    QAccessible::updateAccessibility(&e);
}

} // namespace sw
