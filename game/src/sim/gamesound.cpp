/*
 * Null sound handles are passed over quietly, so callers can keep an effect that failed to load
 * and still play it.
 */
#include "sim/gamesound.h"

#include "sound.h"
#include "sys/random.h"

std::shared_ptr<TSound> LoadEffect(const char* name)
{
    return TSound::Get(name, true, kEffectsSoundGroup);
}

void PlayOnce(const std::shared_ptr<TSound>& sound)
{
    if (sound)
        sound->Play(false);
}

void PlayOneOf(const std::shared_ptr<TSound> (&sounds)[2])
{
    PlayOnce(sounds[sys::Random() % 2]);
}
