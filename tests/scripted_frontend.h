// A front end for tests: answers come from queues the test fills, every line
// and progress value is captured. An empty queue answers "Cancel".
#pragma once

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "report/frontend.h"

// The constructor installs this object with InstallFrontend and the destructor installs nullptr;
// questions are recorded, and answers are taken from the front of their queues.
class ScriptedFrontend : public Frontend {
 public:
  struct Line {
    bool isError;
    std::string text;
  };

  ScriptedFrontend() { InstallFrontend(this); }
  ~ScriptedFrontend() override { InstallFrontend(nullptr); }

  void AppendLogLine(bool isError, const char* text) override { lines.push_back({isError, text}); }
  void SetProgress(unsigned percent) override { progress.push_back(percent); }
  void ShowStatus(const char* text) override { statuses.push_back(text); }
  // Counts the pump, then runs onPump, so a test can change answers or state in the middle of an
  // operation.
  void PumpMessages() override {
    ++pumps;
    if (onPump) onPump();
  }

  // The hook runs after the question is recorded and before an answer is popped, so it can still
  // push one; an empty queue answers false.
  bool AskRetryWrite(const char* text, const char* caption) override {
    retryQuestions.push_back(std::string(caption) + ": " + text);
    if (onRetryQuestion) onRetryQuestion();
    return Pop(retryAnswers, false);
  }
  // With no answer it returns 0 and leaves out untouched; otherwise the answer is cut to outSize-1
  // bytes and terminated, so outSize must be at least 1.
  int AskPasswordDialog(const char* name, char* out, int outSize) override {
    passwordQuestions.push_back(name);
    if (passwordAnswers.empty()) return 0;
    std::string answer = passwordAnswers.front();
    passwordAnswers.pop_front();
    std::strncpy(out, answer.c_str(), outSize - 1);
    out[outSize - 1] = '\0';
    return 1;
  }
  // name is read, then overwritten in place with the answer cut to kMaxPath-1 bytes, so its buffer
  // must hold kMaxPath bytes.
  bool AskNextVolumeDialog(char* name) override {
    volumeQuestions.push_back(name);
    if (volumeAnswers.empty()) return false;
    std::strncpy(name, volumeAnswers.front().c_str(), kMaxPath - 1);
    name[kMaxPath - 1] = '\0';
    volumeAnswers.pop_front();
    return true;
  }
  // The two numbers are ignored; an empty queue answers kReplaceCancel.
  ReplaceAnswer AskReplaceDialog(const char* name, uint32_t, uint32_t) override {
    replaceQuestions.push_back(name);
    return Pop(replaceAnswers, kReplaceCancel);
  }
  // Not recorded; with no answer it returns false and leaves name unchanged.
  bool AskRenameDialog(char* name) override {
    if (renameAnswers.empty()) return false;
    std::strncpy(name, renameAnswers.front().c_str(), kMaxPath - 1);
    name[kMaxPath - 1] = '\0';
    renameAnswers.pop_front();
    return true;
  }
  void FatalStop() override { ++fatalStops; }

  // Error lines, in the order they were appended.
  std::vector<std::string> ErrorLines() const {
    std::vector<std::string> out;
    for (const Line& line : lines)
      if (line.isError) out.push_back(line.text);
    return out;
  }

  std::vector<Line> lines;
  std::vector<unsigned> progress;
  std::vector<std::string> statuses;
  int pumps = 0;
  int fatalStops = 0;
  std::function<void()> onPump;
  std::function<void()> onRetryQuestion;

  std::deque<bool> retryAnswers;
  std::deque<std::string> passwordAnswers;
  std::deque<std::string> volumeAnswers;
  std::deque<ReplaceAnswer> replaceAnswers;
  std::deque<std::string> renameAnswers;
  std::vector<std::string> retryQuestions, passwordQuestions, volumeQuestions, replaceQuestions;

 private:
  template <typename T>
  static T Pop(std::deque<T>& queue, T fallback) {
    if (queue.empty()) return fallback;
    T value = queue.front();
    queue.pop_front();
    return value;
  }
};
