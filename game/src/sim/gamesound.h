// The restaurant's sound effects: decoded whole in the effects volume group, played once.
#pragma once
#include "tstring.h"

#include <memory>

class TSound;

constexpr int kEffectsSoundGroup = 1000;

// The effect of that name; empty when it cannot be loaded.
std::shared_ptr<TSound> LoadEffect(const char* name);
// Plays the sound once when it is loaded.
void PlayOnce(const std::shared_ptr<TSound>& sound);
// Plays one of the two at random (rand() mod 2).
void PlayOneOf(const std::shared_ptr<TSound> (&sounds)[2]);
