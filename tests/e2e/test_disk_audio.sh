#!/bin/bash
# The audio device path through SDL's disk driver (no sound server needed): see
# tests/real/disk_audio_test.cpp. Takes the build directory.
set -eu
exec timeout 120 "$1/tests/disk_audio_test" --gtest_brief=1
