/*
 * Turns the callbacks of a node into "name:event" strings in a journal shared with the test, so
 * that the order of calls across several nodes can be compared as one list.
 */
#pragma once
// A node that writes each notification it gets into a shared journal.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/node.h"

namespace scene_test {

using Journal = std::vector<std::string>;

class RecordingNode : public engine::Node {
  public:
    RecordingNode(std::string name, std::shared_ptr<Journal> journal)
        : Node(std::move(name)), journal_(std::move(journal)) {}

    int process_calls = 0;
    int physics_calls = 0;
    double last_delta = 0.0;

  protected:
    void _enter_tree() override { note("enter"); }
    void _ready() override { note("ready"); }
    void _exit_tree() override { note("exit"); }
    void _process(double delta) override {
        ++process_calls;
        last_delta = delta;
        note("process");
    }
    void _physics_process(double) override {
        ++physics_calls;
        note("physics");
    }
    // Every value other than the close request is written as "app".
    void _notification(engine::Notification what) override {
        note(what == engine::Notification::WmCloseRequest ? "close" : "app");
    }

  private:
    // The name is read at the moment of the event, not at construction.
    void note(const char* what) { journal_->push_back(get_name() + ":" + what); }
    std::shared_ptr<Journal> journal_;
};

}  // namespace scene_test
