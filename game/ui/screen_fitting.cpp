/*
 * Fits nodes to the view and converts view points to design points.
 */
#include "game/ui/screen_fitting.h"

#include "engine/director.h"

void nodeAdaptation(engine::Node* node) {
    engine::Size w = engine::director().windowSize();
    engine::Size c = node->contentSize();
    // The divisions below need both sides above 0; a node without size stays unchanged.
    if (c.width <= 0 || c.height <= 0) return;
    node->setScale(w.width / c.width, w.height / c.height);
    node->setCoversWindow(true);
}

engine::Vec2 pointAdaptation(engine::Vec2 p) {
    engine::Size w = engine::director().windowSize();
    return {p.x * kDesignWidth / w.width, p.y * kDesignHeight / w.height};
}
