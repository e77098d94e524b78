#pragma once
// The audio layer brings two widget kinds of its own (the routing list and the MIDI list). The widget toolkit
// learns them when the first audio client of the process opens, through a registrar that the code holding
// those kinds installs; the audio layer does not link them itself. The control thread only.

using AudioControlKindRegistrar = void (*)();

// Installs the registrar (null: none); it runs at the next first open.
void setAudioControlKindRegistrar(AudioControlKindRegistrar registrar);
// Runs the registrar once per process, the first time one is installed when a client opens.
void registerAudioControlKinds();
