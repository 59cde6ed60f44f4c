#pragma once
#include <QByteArray>
#include <QString>

namespace sw {

// The executable's embedded resources, found by type and name. Names are
// stored in upper case and matched without regard to case.
class ResourceStore {
public:
    virtual ~ResourceStore() = default;
    // The resource's bytes; empty when it does not exist or cannot be read.
    virtual QByteArray load(const QString& type, const QString& name) const = 0;
};

// The resources compiled into the program (resources/<TYPE>/<NAME>).
class EmbeddedResources final : public ResourceStore {
public:
    QByteArray load(const QString& type, const QString& name) const override;
    static const EmbeddedResources& instance();
};

} // namespace sw
