#pragma once
// The machine's ALSA PCMs as the sound back-ends list them. Cards are read through the control interface
// (no device is opened for listing); a machine without cards gives empty lists.

#include <string>
#include <vector>

namespace platform::alsa {

struct PcmName {
    std::string pcm;         // what snd_pcm_open takes: "default", "sysdefault:CARD=PCH", "plughw:0,3"
    std::string description; // for people: the card's or the PCM's name
};

// The desktop's default PCM first (where the configuration defines one), then each card's "sysdefault".
std::vector<PcmName> defaultAndCardPcms(bool capture);
// Every PCM device of every card, as "plughw:CARD,DEVICE", described "<card name>: <PCM name>".
std::vector<PcmName> hardwarePcms(bool capture);

// The text of an ALSA error code (negative errno).
std::string errorText(int code);

} // namespace platform::alsa
