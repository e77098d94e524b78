#pragma once
// ASIO drivers over JACK: one driver per reachable JACK server (probed without starting one). Its channels
// are the server's physical ports (capture ports are the driver's inputs, playback ports its outputs), its
// buffer size the server's period, its only rate the server's rate, its sample type 32-bit float. JACK's
// process thread plays the driver's thread: it copies the JACK inputs into the current half, calls the
// buffer switch for that half, copies the half to the JACK outputs and flips the half, so the double buffer
// adds no latency. Should the server's period change while streaming, the periods are re-cut into halves of
// the length the buffers were made with and the stream goes on: inputs wait until a whole half is there,
// output halves until their period comes. Where a shorter period finds too little output waiting, the rest
// of it is silence and what follows is heard that much later (less than a half; none where the period grows
// to a multiple of a half). No waiting frame is dropped: the periods go straight through the halves again
// once the period is back and nothing waits, and until then the latencies reported include what the
// waiting adds. A server that goes away leaves the driver lost.

#include "platform/audio/AsioDriver.h"

namespace platform::asio {

class JackDriverList : public AsioDriverList {
public:
    // The servers to offer: the given names; with none, the default server (JACK_DEFAULT_SERVER or
    // "default"). Only servers that answer are listed.
    explicit JackDriverList(std::vector<std::string> servers = {});

    std::vector<std::string> names() override;
    AsioError load(const std::string& name, std::unique_ptr<AsioDriver>& out) override;

    // The driver name of a server: "JACK" for the default server, else "JACK <server>".
    static std::string driverName(const std::string& server);

private:
    std::vector<std::string> servers_;
};

} // namespace platform::asio
