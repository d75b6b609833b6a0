// The first child of every overlay: an invisible layer that claims and
// swallows every touch (and takes every key request) that reaches it, so
// nothing beneath reacts.
#pragma once

#include "engine/node.h"

class noTouchLayer : public engine::Layer {
public:
    static std::unique_ptr<noTouchLayer> create();
    bool init();
    const char* className() const override { return "noTouchLayer"; }
};
