#pragma once
// The USB host on which the Platterbox is looked for: the simulated interface when SELVANECX_PLATTERBOX is
// "sim", otherwise the real bus through libusb. Made on first use and kept until the program ends; a host
// installed with setPlatterboxHost (tests, tools) takes its place until it is removed again with null. Any
// thread; install and remove only while no Platterbox code runs.

#include "platform/usb/UsbHost.h"

platform::UsbHost& platterboxHost();
void setPlatterboxHost(platform::UsbHost* host);
