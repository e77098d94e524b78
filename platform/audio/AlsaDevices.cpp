/*
 * Lists the machine's sound PCMs as name and description pairs by walking ALSA's cards and asking
 * each card's control handle which PCM devices it has. The walk over the cards is shared by both
 * public lists: one adds a single card-wide name per card, the other one name per device. Nothing
 * is cached, so each call walks the hardware again. The one PCM opened here is "default", and only
 * when no card was found.
 */
#include "platform/audio/AlsaDevices.h"

#include <alsa/asoundlib.h>

#include <string>

namespace platform::alsa {

namespace {

struct Card {
    int number;
    std::string id;
    std::string name;
};

// A card whose control handle cannot be opened is still listed, with its number as id and the name
// snd_card_get_name gives, or "Card 1" for card 1 if that fails too.
std::vector<Card> cards() {
    std::vector<Card> found;
    // -1 asks for the first card; snd_card_next sets it back to -1 after the last one, which ends
    // the loop.
    int number = -1;
    while (snd_card_next(&number) == 0 && number >= 0) {
        char* name = nullptr;
        Card card{number, std::to_string(number), "Card " + std::to_string(number)};
        snd_ctl_t* control = nullptr;
        const std::string hw = "hw:" + std::to_string(number);
        if (snd_ctl_open(&control, hw.c_str(), 0) == 0) {
            snd_ctl_card_info_t* info = nullptr;
            snd_ctl_card_info_alloca(&info);
            if (snd_ctl_card_info(control, info) == 0) {
                card.id = snd_ctl_card_info_get_id(info);
                card.name = snd_ctl_card_info_get_name(info);
            }
            snd_ctl_close(control);
        } else if (snd_card_get_name(number, &name) == 0 && name) {
            card.name = name;
        }
        // snd_card_get_name allocates the text, so it is freed here; where it was not called, name
        // is null and free does nothing.
        free(name);
        found.push_back(card);
    }
    return found;
}

void quiet(const char*, int, const char*, int, const char*, ...) {}

// Whether a PCM opens now; ALSA's complaints about one that does not are kept off stderr.
bool opens(const char* name, bool capture) {
    // The handler is process-wide, so ALSA's own is put back, by passing null, before returning.
    snd_lib_error_set_handler(&quiet);
    snd_pcm_t* pcm = nullptr;
    const int code = snd_pcm_open(&pcm, name, capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
                                  SND_PCM_NONBLOCK);
    if (code == 0) snd_pcm_close(pcm);
    snd_lib_error_set_handler(nullptr);
    return code == 0;
}

bool cardHasStream(int card, bool capture) {
    snd_ctl_t* control = nullptr;
    const std::string hw = "hw:" + std::to_string(card);
    if (snd_ctl_open(&control, hw.c_str(), 0) != 0) return false;
    bool has = false;
    int device = -1;
    // One device without the wanted stream does not settle it for the card, so the walk goes on
    // until one has it or the devices run out.
    while (!has && snd_ctl_pcm_next_device(control, &device) == 0 && device >= 0) {
        snd_pcm_info_t* info = nullptr;
        snd_pcm_info_alloca(&info);
        snd_pcm_info_set_device(info, static_cast<unsigned>(device));
        snd_pcm_info_set_subdevice(info, 0);
        snd_pcm_info_set_stream(info, capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK);
        has = snd_ctl_pcm_info(control, info) == 0;
    }
    snd_ctl_close(control);
    return has;
}

} // namespace

std::vector<PcmName> defaultAndCardPcms(bool capture) {
    std::vector<PcmName> names;
    const std::vector<Card> found = cards();
    // With a card "default" is listed even while another program holds it; without one it stands for a
    // sound server, listed only when the server answers.
    if (!found.empty() || opens("default", capture))
        names.push_back({"default", capture ? "Default Input" : "Default Output"});
    for (const Card& card : found)
        if (cardHasStream(card.number, capture)) names.push_back({"sysdefault:CARD=" + card.id, card.name});
    return names;
}

std::vector<PcmName> hardwarePcms(bool capture) {
    std::vector<PcmName> names;
    for (const Card& card : cards()) {
        snd_ctl_t* control = nullptr;
        const std::string hw = "hw:" + std::to_string(card.number);
        if (snd_ctl_open(&control, hw.c_str(), 0) != 0) continue;
        int device = -1;
        while (snd_ctl_pcm_next_device(control, &device) == 0 && device >= 0) {
            snd_pcm_info_t* info = nullptr;
            snd_pcm_info_alloca(&info);
            snd_pcm_info_set_device(info, static_cast<unsigned>(device));
            snd_pcm_info_set_subdevice(info, 0);
            snd_pcm_info_set_stream(info, capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK);
            // Device numbers cover both directions; a refusal here means no such stream, and the
            // walk moves on to the next number.
            if (snd_ctl_pcm_info(control, info) != 0) continue;
            names.push_back({"plughw:" + std::to_string(card.number) + "," + std::to_string(device),
                             card.name + ": " + snd_pcm_info_get_name(info)});
        }
        snd_ctl_close(control);
    }
    return names;
}

std::string errorText(int code) {
    return snd_strerror(code);
}

} // namespace platform::alsa
