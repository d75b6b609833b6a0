/*
 * Walks a node tree depth first and writes one JSON object per node into the caller's writer.
 * Fields every node has are read through Node, while dynamic_cast picks out the types that add an
 * image, a text or an enabled flag. A node's object stays open until its children are nested
 * inside it, so the writer must stand where a value may go: at the top, after a key or in an
 * array.
 */
#include "engine/dump.h"

#include "engine/button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/particles.h"

namespace engine {

// The node must not be null: it is read without a test.
void dumpNode(Json& j, Node* n) {
    j.beginObject();
    j.key("type").value(n->typeName());
    // A node without a class name gets no "class" key at all, rather than a null one.
    if (const char* cls = n->className()) j.key("class").value(cls);
    j.key("tag").value(n->tag());
    j.key("z").value(n->z());
    if (auto* s = dynamic_cast<Sprite*>(n)) j.key("image").value(s->image());
    if (auto* b = dynamic_cast<Button*>(n)) {
        j.key("image").value(b->image());
        j.key("pressedImage").value(b->pressedImage());
    }
    if (auto* p = dynamic_cast<GlowEmitter*>(n)) j.key("image").value(p->image());
    if (auto* l = dynamic_cast<NumberLabel*>(n)) j.key("text").value(l->text());
    if (auto* l = dynamic_cast<TextLabel*>(n)) j.key("text").value(l->text());
    j.key("x").value(static_cast<double>(n->position().x));
    j.key("y").value(static_cast<double>(n->position().y));
    j.key("anchor")
        .beginArray()
        .value(static_cast<double>(n->anchor().x))
        .value(static_cast<double>(n->anchor().y))
        .endArray();
    j.key("scale")
        .beginArray()
        .value(static_cast<double>(n->scaleX()))
        .value(static_cast<double>(n->scaleY()))
        .endArray();
    j.key("rotation").value(static_cast<double>(n->rotation()));
    j.key("opacity").value(n->opacity());
    j.key("color").beginArray().value(int(n->color().r)).value(int(n->color().g)).value(int(n->color().b)).endArray();
    j.key("visible").value(n->visible());
    if (auto* b = dynamic_cast<Button*>(n)) j.key("enabled").value(b->enabled());
    if (auto* m = dynamic_cast<Menu*>(n)) j.key("enabled").value(m->enabled());
    j.key("size")
        .beginArray()
        .value(static_cast<double>(n->contentSize().width))
        .value(static_cast<double>(n->contentSize().height))
        .endArray();
    // In the window's points, as a script's touches are.
    Rect w = Director::get().screenRectOf(n->worldBounds());
    // Two corners, not a corner and a size: a rectangle at 10, 20 that is 30 wide and 40 high is
    // written as 10, 20, 40, 60.
    j.key("world")
        .beginArray()
        .value(static_cast<double>(w.x))
        .value(static_cast<double>(w.y))
        .value(static_cast<double>(w.x + w.width))
        .value(static_cast<double>(w.y + w.height))
        .endArray();
    j.key("actions").value(n->runningActions());
    j.key("children").beginArray();
    // The same writer goes down the recursion, and its open array puts the commas between
    // siblings. A leaf still writes an empty array.
    for (Node* c : n->children()) dumpNode(j, c);
    j.endArray();
    j.endObject();
}

}  // namespace engine
