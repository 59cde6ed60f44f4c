#pragma once
// What a screen reader is told. The offscreen platform has no bridge to one,
// so Qt drops every accessibility event; this turns accessibility on as a
// bridge does when a reader connects, and takes each event instead of the
// bridge, with the name and value that could be read at that moment.
#include <QAccessible>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace sw::test {

struct Announcement {
    QPointer<QObject> object;
    QAccessible::Event type;
    QString name;
    QString value;
};

class ScreenReader {
public:
    ScreenReader()
    {
        heard().clear();
        previous_ = QAccessible::installUpdateHandler(&hear);
        setActive(true);
    }
    ~ScreenReader()
    {
        setActive(false);
        QAccessible::installUpdateHandler(previous_);
        heard().clear();
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    static bool active() { return QAccessible::isActive(); }
    void clear() { heard().clear(); }
    // What was announced of o as type since the last clear, in order.
    QStringList names(const QObject* o, QAccessible::Event type = QAccessible::NameChanged) const
    {
        QStringList r;
        for (const Announcement& a : heard())
            if (a.object == o && a.type == type)
                r << a.name;
        return r;
    }
    QStringList values(const QObject* o) const
    {
        QStringList r;
        for (const Announcement& a : heard())
            if (a.object == o && a.type == QAccessible::ValueChanged)
                r << a.value;
        return r;
    }

private:
    static QList<Announcement>& heard()
    {
        static QList<Announcement> list;
        return list;
    }
    static void hear(QAccessibleEvent* e)
    {
        QAccessibleInterface* i = e->accessibleInterface();
        QAccessibleValueInterface* v = i ? i->valueInterface() : nullptr;
        heard().append({e->object(), e->type(), i ? i->text(QAccessible::Name) : QString(),
                        v ? v->currentValue().toString() : QString()});
    }
    static void setActive(bool on)
    {
        if (QPlatformAccessibility* a = QGuiApplicationPrivate::platformIntegration()->accessibility())
            a->setActive(on);
    }

    QAccessible::UpdateHandler previous_ = nullptr;
};

} // namespace sw::test
