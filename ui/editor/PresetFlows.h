#pragma once

#include "ui/presets/PresetMetaPlate.h"

/** What the editor's preset cards offer: the categories "User" and the six factory
    categories, the preset library's tag parser, and every factory tag once (first
    spelling kept), sorted ignoring case. Message thread. */
velk::PresetMetaPlate::Options plateOptions();
