/*
 * Interprets the script text for one stage. RunScriptStage reads each line into a name and an
 * expanded value, splits the value into six comma fields, looks the name up case-insensitively and
 * carries the command out only when its stage mask holds the current stage's bit. Commands change
 * g_run (silent and overwrite settings, temp mode, intro and license text, default path) or act
 * through the dialog port and the shell actions. Text and License read a block from the lines that
 * follow; the loop still visits those lines afterwards, where only names of commands act.
 */
#include "shell/script.h"

#include <cstring>

#include "platform/platform.h"
#include "report/run_state.h"
#include "res/dialog_ids.h"
#include "shell/actions.h"
#include "shell/script_reader.h"
#include "shell/shortcuts.h"
#include "util/compare.h"
#include "util/memory.h"

namespace {

constexpr int kFieldCount = 6;

// The commands in the order their names are compared.
enum Command {
  // Carry switches on these values, so their order must match the rows of kCommands.
  kDelete,
  kText,
  kTitle,
  kPath,
  kSilent,
  kOverwrite,
  kSetup,
  kTempMode,
  kLicense,
  kPresetup,
  kExtSign,
  kShortcut,
  kSavePath,
  kCommandCount,
};

// Example: Stage(StageFirstPass) is 0x80, and kAllStages sets the bits of stages 0 to 7.
constexpr int Stage(int stage) { return 1 << stage; }
constexpr int kAllStages = 0xFF;

struct CommandInfo {
  const char* name;
  int stages;  // a bit per stage in which the command acts
};

// TempMode acts twice, in the first pass and after the license; ExtSign has no stage, so it is
// recognised but never carried out.
constexpr CommandInfo kCommands[kCommandCount] = {
    {"Delete", Stage(StageBeforeExtraction)},
    {"Text", Stage(StageStartDialog)},
    {"Title", Stage(StageStartDialog)},
    {"Path", Stage(StageStartDialog)},
    {"Silent", kAllStages},
    {"Overwrite", kAllStages},
    {"Setup", Stage(StageAtExit)},
    {"TempMode", Stage(StageFirstPass) | Stage(StageAfterLicense)},
    {"License", Stage(StageLicenseDialog)},
    {"Presetup", Stage(StagePresetup)},
    {"ExtSign", 0},
    {"Shortcut", Stage(StageAfterExtraction)},
    {"SavePath", Stage(StageFirstPass)},
};

// One script line as the commands see it. next is where the following line
// begins: a command that reads a block reads it from there.
struct ScriptLine {
  DialogWindow window;
  int stage;
  // The expanded text after "=", empty when the line has none.
  char* value;
  bool hadEquals;
  // The six comma fields of value; fields past its end are empty.
  const char* const* fields;
  const char* next;
};

int FindCommand(const char* name) {
  for (int i = 0; i < kCommandCount; i++) {
    if (CompareNoCase(name, kCommands[i].name) == 0) return i;
  }
  // Unknown names give -1, which RunScriptStage skips.
  return -1;
}

// size must be at least 1; longer text is cut to size - 1 characters.
void CopyCut(char* out, size_t size, const char* text) {
  size_t length = strlen(text);
  if (length > size - 1) length = size - 1;
  memcpy(out, text, length);
  out[length] = 0;
}

void DoText(const ScriptLine& line) {
  // With "=" the line's value is the text; a bare Text reads the block on the following lines.
  char* block = line.hadEquals ? nullptr : ReadScriptBlock(line.next);
  const char* text = block != nullptr ? block : line.value;
  const size_t oldLength = g_run.introText != nullptr ? strlen(g_run.introText) : 0;
  // Each Text after the first is joined with "<br>". Example: Text=A then Text=B gives "A<br>B".
  const size_t separator = g_run.introText != nullptr ? 4 : 0;
  const size_t textLength = strlen(text);
  // The size covers the old text, separator, new text and terminator, with four bytes to spare.
  char* joined =
      static_cast<char*>(ResizeChecked(g_run.introText, oldLength + separator + textLength + 5));
  if (separator != 0) memcpy(joined + oldLength, "<br>", separator);
  memcpy(joined + oldLength + separator, text, textLength + 1);
  g_run.introText = joined;
  FreeMemory(block);
}

// The Program Files folder with a trailing backslash, or nothing when the
// registry does not say.
bool ProgramFilesFolder(char* out) {
  if (!plat::RegistryReadString(plat::RegistryRoot::kLocalMachine,
                                "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                                out, kMaxPath)) {
    return false;
  }
  const size_t length = strlen(out);
  // The backslash is added only when it and the terminator fit. Example: "C:\Program Files"
  // becomes "C:\Program Files\".
  if (length > 0 && out[length - 1] != '\\' && length + 1 < static_cast<size_t>(kMaxPath)) {
    out[length] = '\\';
    out[length + 1] = 0;
  }
  return true;
}

void DoPath(const ScriptLine& line) {
  // A leading quote is dropped here and a trailing one below.
  const char* rest = line.value[0] == '"' ? line.value + 1 : line.value;
  char folder[kMaxPath];
  folder[0] = 0;
  // Rules: ".\x" drops the ".\" and adds no prefix; "\x" and "C:x" are used as written; anything
  // else, an empty value included, gets the Program Files folder in front. Example: Path=App gives
  // the Program Files folder followed by "App".
  if (rest[0] == '.' && rest[1] == '\\') {
    rest += 2;
  } else if (rest[0] != '\\' && (rest[0] == 0 || rest[1] != ':')) {
    if (!ProgramFilesFolder(folder)) folder[0] = 0;
  }
  const size_t prefix = strlen(folder);
  CopyCut(folder + prefix, sizeof(folder) - prefix, rest);
  const char* lastQuote = strrchr(folder, '"');
  if (lastQuote != nullptr && lastQuote[1] == 0) folder[lastQuote - folder] = 0;

  // The unchanged default is kept before LoadSavedPath may replace folder; both go into the
  // drop-down list, the second only when it differs.
  memcpy(g_run.defaultPath, folder, strlen(folder) + 1);
  LoadSavedPath(folder);
  DialogPort& dialogs = CurrentDialogs();
  dialogs.SetControlText(line.window, IDC_START_DESTINATION, folder);
  dialogs.AddDestinationChoice(line.window, g_run.defaultPath);
  if (strcmp(folder, g_run.defaultPath) != 0) dialogs.AddDestinationChoice(line.window, folder);
}

void DoSilent(const ScriptLine& line) {
  // Silent mode 1 is never changed by the script.
  if (g_run.silentMode == 1) return;
  const char c = line.value[0];
  // A digit sets that mode; anything else, an empty value included, sets 2. Example: "Silent=1"
  // gives 1, a bare "Silent" gives 2.
  g_run.silentMode = c >= '0' && c <= '9' ? c - '0' : 2;
}

void DoOverwrite(const ScriptLine& line) {
  // Empty or "1": overwrite all; "0": neither; "2": skip existing files; any other value leaves
  // both as they were.
  switch (line.value[0]) {
    case 0:
    case '1':
      g_run.overwriteAll = 1;
      g_run.skipExisting = 0;
      break;
    case '0':
      g_run.overwriteAll = 0;
      g_run.skipExisting = 0;
      break;
    case '2':
      g_run.overwriteAll = 0;
      g_run.skipExisting = 1;
      break;
    default:
      break;
  }
}

void AskTempModeQuestion(const ScriptLine& line) {
  char question[kScriptLineSize];
  char title[kScriptLineSize];
  title[0] = 0;
  const char* at = strchr(line.value, '@');
  // The form "question@title" is used only when the value has no comma; otherwise, or when the
  // title after "@" is empty, fields 0 and 1 give question and title. Example: "Extract
  // now?@Setup" asks "Extract now?" under the title "Setup".
  if (strchr(line.value, ',') == nullptr && at != nullptr) {
    CopyCut(title, sizeof(title), at + 1);
    CopyCut(question, sizeof(question), line.value);
    question[at - line.value] = 0;
  }
  if (title[0] == 0) {
    CopyCut(question, sizeof(question), line.fields[0]);
    CopyCut(title, sizeof(title), line.fields[1]);
  }
  // Only the question gets escapes decoded; the title stays as written.
  DecodeEscapes(question);
  // No declines temp mode and ends the start dialog with an abort request.
  if (!CurrentDialogs().AskYesNo(line.window, question, title)) {
    g_run.tempModeDeclined = true;
    g_run.abortState = kAbortRequested;
    CurrentDialogs().EndDialog(line.window, 1);
  }
}

void DoTempMode(const ScriptLine& line) {
  // In the first pass TempMode only sets flags, so silent mode and the locked controls are decided
  // before the dialog shows; the later stage puts a fresh temp folder name into the destination.
  if (line.stage == StageFirstPass) {
    if (g_run.silentMode == 0) g_run.silentMode = 2;
    g_run.tempMode = true;
    return;
  }
  char folder[kMaxPath];
  NewTempFolderName(folder);
  CurrentDialogs().SetControlText(line.window, IDC_START_DESTINATION, folder);
  // The question is asked only when the line has a value and silence did not come from the command
  // line.
  if (line.value[0] != 0 && !g_run.silentFromCommandLine) AskTempModeQuestion(line);
}

void DoLicense(const ScriptLine& line) {
  // A value becomes the license dialog's title; the license text is the block below the line.
  if (line.value[0] != 0) CurrentDialogs().SetTitle(line.window, line.value);
  FreeMemory(g_run.licenseText);  // a second License replaces the first
  g_run.licenseText = ReadScriptBlock(line.next);
}

void Carry(int command, const ScriptLine& line) {
  switch (command) {
    case kDelete:
      DeleteMatching(line.value);
      break;
    case kText:
      DoText(line);
      break;
    case kTitle:
      CurrentDialogs().SetTitle(line.window, line.value);
      break;
    case kPath:
      DoPath(line);
      break;
    case kSilent:
      DoSilent(line);
      break;
    case kOverwrite:
      DoOverwrite(line);
      break;
    case kSetup:
      RunProgram(line.value, false);
      break;
    case kTempMode:
      DoTempMode(line);
      break;
    case kLicense:
      DoLicense(line);
      break;
    case kPresetup:
      RunProgram(line.value, true);
      break;
    case kShortcut:
      MakeShortcut(line.fields);
      break;
    case kSavePath:
      g_run.savePath = true;
      break;
    // kExtSign and any other value do nothing here.
    default:
      break;
  }
}

}  // namespace

void RunScriptStage(DialogWindow window, const char* script, int stage) {
  // Stages outside 0 to 7 and a null script do nothing.
  if (script == nullptr || stage < 0 || stage > StageFirstPass) return;
  // About 36 KB: kept off the stack, which the dialog handlers that run a
  // stage share with the system's window code.
  struct Buffers {
    char name[kScriptLineSize];
    char value[kScriptLineSize];
    char fields[kFieldCount][kScriptLineSize];
  };
  Buffers* buffers = static_cast<Buffers*>(AllocChecked(sizeof(Buffers)));
  const char* fieldPointers[kFieldCount];
  for (int i = 0; i < kFieldCount; i++) fieldPointers[i] = buffers->fields[i];

  ScriptLine line;
  line.window = window;
  line.stage = stage;
  line.value = buffers->value;
  line.fields = fieldPointers;
  const char* pos = script;
  while ((line.next = ReadScriptLine(pos, buffers->name, buffers->value, &line.hadEquals)) !=
         nullptr) {
    const char* field = buffers->value;
    // Every line is split into all six fields; once the value is used up, SplitField returns null
    // and each remaining field comes out empty.
    for (int i = 0; i < kFieldCount; i++) field = SplitField(field, buffers->fields[i]);
    const int command = FindCommand(buffers->name);
    // A command outside its stages is skipped, so each pass over the script acts only on the lines
    // meant for that stage.
    if (command >= 0 && (kCommands[command].stages & Stage(stage)) != 0) Carry(command, line);
    // Reading continues after the line, so lines already taken into a block are read again here as
    // lines.
    pos = line.next;
  }
  FreeMemory(buffers);
}
