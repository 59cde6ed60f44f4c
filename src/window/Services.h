#pragma once

namespace sw {

class Dialogs;
class Platform;
class Random;
class ResourceStore;
class Sound;

// The platform effects the window works through; tests pass doubles.
struct Services {
    Platform& platform;
    Dialogs& dialogs;
    Sound& sound;
    const ResourceStore& resources;
    Random& random;
};

} // namespace sw
