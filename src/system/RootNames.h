#pragma once
#include "RegistryApi.h"

#include <string_view>

namespace sw {

// Who reads a root key's name. Registry-editor files also know HKU and HKCC,
// which the registry library refuses as the platform's own does; the
// performance and dynamic-data roots hold nothing a file could carry.
enum class RootReader { Library, EditorFile };

// The root key of a name (any case, already trimmed); 0 if that reader does
// not know it.
RegKey RootOfName(std::string_view name, RootReader reader);

} // namespace sw
