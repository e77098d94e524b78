// Nothing of its own: the target it belongs to only builds the precompiled header the test programs share.
