// The dialog as plain text: a listing of the controls and one command a line,
// so that a person on a terminal or a script on a pipe can drive it.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <ostream>
#include <random>

#include "platform/dialog.h"

namespace quendrix::platform {

namespace {

// The controls that take a command, in keyboard order; numbered from 1.
std::vector<int> NumberedControls(const DialogDescription& dialog) {
  std::vector<int> numbered;
  for (int index : DialogTabSequence(dialog)) {
    const DialogControl& control = dialog.controls[static_cast<std::size_t>(index)];
    if (control.tab_order >= 0 && control.kind != DialogKind::DK_GROUPBOX &&
        control.kind != DialogKind::DK_LABEL) {
      numbered.push_back(index);
    }
  }
  return numbered;
}

// Splits at CR LF, lone CR and lone LF; a final break adds no empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text, start, i - start);
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text, start);
  return lines;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

bool SameAsciiNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

std::string Trimmed(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

void PrintControl(const DialogDescription& dialog, int index, int number, std::ostream& out) {
  const DialogControl& control = dialog.controls[static_cast<std::size_t>(index)];
  if (!control.visible) return;
  const std::string indent(static_cast<std::size_t>(DialogDepth(dialog, index)) * 4, ' ');
  if (number > 0) {
    out << (number < 10 ? " [" : "[") << number << "] ";
  } else {
    out << "     ";
  }
  out << indent;
  switch (control.kind) {
    case DialogKind::DK_BUTTON:
      out << "< " << control.caption << " >";
      break;
    case DialogKind::DK_CHECKBOX:
      out << (control.checked ? "[x] " : "[ ] ") << control.caption;
      break;
    case DialogKind::DK_GROUPBOX:
      out << "== " << control.caption << " ==";
      break;
    case DialogKind::DK_LABEL:
      out << control.caption;
      break;
    case DialogKind::DK_MEMO: {
      const auto lines = SplitLines(control.text);
      out << "text, " << lines.size() << (lines.size() == 1 ? " line" : " lines");
      if (!control.enabled) out << "  (disabled)";
      out << '\n';
      for (const auto& line : lines) out << "     " << indent << "  | " << line << '\n';
      return;
    }
  }
  if (!control.enabled) out << "  (disabled)";
  out << '\n';
}

// The controls as the eye reads the window: each group before what it holds,
// and within one, top to bottom, then left to right, so that every label
// stands beside the control it describes.
std::vector<int> PlacesOnScreen(const DialogDescription& dialog) {
  using Place = std::vector<std::pair<int, int>>;  // (top, left) from the outermost group down
  std::vector<std::pair<Place, int>> places;
  for (int index : DialogTabSequence(dialog)) {
    Place place;
    int at = index;
    for (int depth = DialogDepth(dialog, index); depth >= 0; --depth) {
      const DialogRect& bounds = dialog.controls[static_cast<std::size_t>(at)].bounds;
      place.insert(place.begin(), {bounds.top, bounds.left});
      if (depth > 0) at = dialog.controls[static_cast<std::size_t>(at)].parent;
    }
    places.emplace_back(std::move(place), index);
  }
  std::stable_sort(places.begin(), places.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<int> sequence;
  for (const auto& entry : places) sequence.push_back(entry.second);
  return sequence;
}

void PrintDialog(const DialogDescription& dialog, const std::vector<int>& numbered,
                 std::ostream& out) {
  out << "\n=== " << dialog.caption << " ===\n";
  std::vector<int> numbers(dialog.controls.size(), 0);
  for (std::size_t n = 0; n < numbered.size(); ++n) {
    numbers[static_cast<std::size_t>(numbered[n])] = static_cast<int>(n) + 1;
  }
  std::vector<int> buttons;  // shown last, where a window has them too
  for (int index : PlacesOnScreen(dialog)) {
    if (dialog.controls[static_cast<std::size_t>(index)].kind == DialogKind::DK_BUTTON) {
      buttons.push_back(index);
    } else {
      PrintControl(dialog, index, numbers[static_cast<std::size_t>(index)], out);
    }
  }
  // Buttons in their keyboard order, as a window's row of buttons reads.
  std::stable_sort(buttons.begin(), buttons.end(), [&](int a, int b) {
    return numbers[static_cast<std::size_t>(a)] < numbers[static_cast<std::size_t>(b)];
  });
  for (int index : buttons) {
    PrintControl(dialog, index, numbers[static_cast<std::size_t>(index)], out);
  }
  out << "Number to toggle, press or edit; a button's name presses it.\n> " << std::flush;
}

// -1 when the command names no control that takes commands.
int FindTarget(const DialogDescription& dialog, const std::vector<int>& numbered,
               const std::string& command) {
  if (!command.empty() && command.find_first_not_of("0123456789") == std::string::npos &&
      command.size() < 6) {
    const int number = std::atoi(command.c_str());
    if (number >= 1 && number <= static_cast<int>(numbered.size())) {
      return numbered[static_cast<std::size_t>(number) - 1];
    }
    return -1;
  }
  for (int index : numbered) {
    const DialogControl& control = dialog.controls[static_cast<std::size_t>(index)];
    if (control.kind == DialogKind::DK_BUTTON && SameAsciiNoCase(control.caption, command)) {
      return index;
    }
  }
  return -1;
}

// Typed lines up to a lone "."; false when the input ends first.
bool ReadTypedLines(std::istream& in, std::ostream& out, std::string& text) {
  out << "Type the new lines; a line holding only \".\" ends them.\n" << std::flush;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == ".") {
      text = JoinCrLf(lines);
      return true;
    }
    if (!line.empty() && line[0] == '.') line.erase(0, 1);
    lines.push_back(std::move(line));
  }
  return false;
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Runs the editor on a scratch file holding the text; false leaves it as it was.
bool EditWithEditor(const std::string& editor, std::ostream& out, std::string& text) {
  std::error_code error;
  const auto folder = std::filesystem::temp_directory_path(error);
  if (error) return false;
  const auto path =
      folder / ("quendrix-template-" + std::to_string(std::random_device{}()) + ".htm");
  const std::string name = path.string();
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file) return false;
  }
  const int status = std::system((editor + " " + ShellQuoted(name)).c_str());
  std::string edited;
  bool read = false;
  if (status == 0) {
    std::ifstream file(path, std::ios::binary);
    edited.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    read = static_cast<bool>(file) || file.eof();
  }
  std::filesystem::remove(path, error);
  if (!read) {
    out << "The editor failed; the text is unchanged.\n";
    return false;
  }
  text = JoinCrLf(SplitLines(edited));
  return true;
}

// Carries out one command on the control; false when the input ended
// halfway through it.
bool Command(const DialogControl& control, int target, const DialogEvents& events, std::istream& in,
             std::ostream& out, const std::string& editor) {
  if (control.kind != DialogKind::DK_MEMO) {
    events.clicked(target);
    return true;
  }
  std::string text = control.text;
  if (!editor.empty()) {
    if (EditWithEditor(editor, out, text)) events.text_changed(target, text);
    return true;
  }
  if (!ReadTypedLines(in, out, text)) return false;
  events.text_changed(target, text);
  return true;
}

}  // namespace

void RunTextDialog(const DialogDescription& dialog, const DialogEvents& events, std::istream& in,
                   std::ostream& out, const std::string& editor) {
  DialogDescription shown = dialog;
  std::vector<int> numbered = NumberedControls(shown);
  PrintDialog(shown, numbered, out);
  std::string line;
  while (std::getline(in, line)) {
    const std::string command = Trimmed(line);
    const int target = command.empty() ? -1 : FindTarget(shown, numbered, command);
    if (command.empty() || target < 0) {
      if (!command.empty()) out << "No control \"" << command << "\".\n";
      out << "> " << std::flush;
      continue;
    }
    const DialogControl& control = shown.controls[static_cast<std::size_t>(target)];
    if (!control.enabled) {
      out << "That control is disabled.\n> " << std::flush;
      continue;
    }
    if (!Command(control, target, events, in, out, editor)) break;
    if (events.finished()) return;
    shown = events.current();
    numbered = NumberedControls(shown);
    PrintDialog(shown, numbered, out);
  }
  out << '\n';
  events.close_requested();  // nothing more can be read, whatever the owner decides
}

}  // namespace quendrix::platform
