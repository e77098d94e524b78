#pragma once
// The audio layer's two widget kinds, "AudioRoutingList" and "AudioMidiList", made known to the widget
// toolkit's kind registry. The application installs registerAudioListKinds as the audio layer's registrar
// (AudioControlKinds.h), so that the first audio client to open registers them once. GUI thread only.

void registerAudioListKinds();
