#pragma once

#include <functional>

class QObject;

// Runs job on a thread of its own and waits for it; meanwhile the window keeps painting but
// takes no input. handOver, if given, belongs to that thread while the job runs. What the job
// raises is raised here.
void runOffGuiThread(const std::function<void()> &job, QObject *handOver = nullptr);
