#pragma once
// Wave sounds of the operator program: a sound file played asynchronously,
// without a default sound when the file is missing and without cutting off
// a sound that is still playing.

#include <QString>

namespace talmaro {

// Plays FileName (looked up in the current folder, then beside the program)
// at Volume x 1000 of 65535 of the sound's own volume (the system's wave
// output volume is left alone), looping when asked. True when the sound
// plays (or already played on) after the call; false for a missing file.
// Without an audio device the sound is silent.
bool PlayWav(const QString& fileName, int volume, bool loop);

// The file PlayWav would play, empty when there is none.
QString FindWav(const QString& fileName);

// The share of full volume PlayWav gives a sound: Volume x 1000 of 65535,
// at most 1.
double WavVolume(int volume);

}  // namespace talmaro
