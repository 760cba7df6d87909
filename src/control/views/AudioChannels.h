#pragma once
// The audio channels of the VoIP monitor live with the audio client.
#include "control/audio/AudioChannels.h"
