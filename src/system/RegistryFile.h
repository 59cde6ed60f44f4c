#pragma once
// The registry of systems without one: hives kept in files of the
// registry-editor format, behind the same calls as the platform's registry.
// Its layers: RegText (codecs), RegEditFile (file grammar and writer),
// RegHive (the tree), HiveStorage (lock, temporary file, rename),
// HiveRegistry (the handle API).
#include "HiveRegistry.h"
#include "HiveStorage.h"
#include "RegEditFile.h"
