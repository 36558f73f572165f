// Reading a backup file. Every value is checked where it is taken; then the records are built
// again from what was taken and must equal the file, key for key, so that no key is unknown,
// missing or repeated and no readable field says something the raw fields do not.
#include <algorithm>
#include <set>
#include <vector>

#include "backup/backup_file.h"
#include "backup/backup_json.h"
#include "comm/identity.h"

namespace orvu {
namespace {

using Json = BackupJsonValue;

// Throws rather than returns, so each check ends the whole read at the first place found wrong;
// [[noreturn]] lets value-returning helpers call it on a path that then needs no return.
[[noreturn]] void Fail(const std::string& pointer, const std::string& reason) {
  throw BackupFileError(pointer, reason);
}

// Builds child pointers: a key is escaped by PointerToken, so "/devices" and "a/b" give
// "/devices/a~1b"; an index is written in decimal, so ("/devices", 2) gives "/devices/2".
std::string At(const std::string& pointer, std::string_view key) { return pointer + "/" + PointerToken(key); }
std::string At(const std::string& pointer, size_t index) { return pointer + "/" + std::to_string(index); }

// Finds the first key that appears twice in one object; the DOM keeps only one of them.
class RepeatedKeys : public nlohmann::json_sax<Json> {
 public:
  // Set by key() just before the walk is stopped, so it holds only the first repeat in document
  // order.
  std::string found;  // the repeated key's pointer; empty while none

  // Every scalar goes through Value(), which counts it as the next element only when it sits in an
  // array; inside an object the stored key already names it.
  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  // Value() runs before the new frame is pushed, so an object inside an array advances that
  // array's element count and the pointer names the right index.
  bool start_object(std::size_t) override {
    Value();
    frames_.push_back({true, {}, {}, 0});
    return true;
  }
  // The key is stored before the repeat test so that Pointer() ends with the repeated key;
  // returning false stops sax_parse at once. Example: {"a":[{"x":1,"x":2}]} yields "/a/0/x".
  bool key(string_t& key) override {
    Frame& frame = frames_.back();
    frame.key = key;
    if (frame.keys.insert(key).second) return true;
    found = Pointer();
    return false;
  }
  bool end_object() override { return Pop(); }
  bool start_array(std::size_t) override {
    Value();
    frames_.push_back({false, {}, {}, 0});
    return true;
  }
  bool end_array() override { return Pop(); }
  // This walk runs only after the DOM parse has accepted the same text, so it stops quietly and
  // leaves syntax reports to that parse.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  // One frame per open array or object, outermost first; keys holds what one object has seen so
  // far, key the member being read.
  struct Frame {
    bool object;
    std::set<std::string> keys;
    std::string key;
    size_t next;  // arrays: elements begun so far
  };
  // Always returns true: a value never stops the walk.
  bool Value() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().next;
    return true;
  }
  bool Pop() {
    frames_.pop_back();
    return true;
  }
  // Uses next - 1 because next counts elements begun, so the element being read when the repeat
  // turns up is the last one begun.
  std::string Pointer() const {
    std::string pointer;
    for (const Frame& frame : frames_)
      pointer = frame.object ? At(pointer, frame.key) : At(pointer, frame.next - 1);
    return pointer;
  }
  std::vector<Frame> frames_;
};

// "[json.exception.parse_error.101] parse error at line 3, column 7: ..." -> from "line" on.
std::string SyntaxReason(const std::string& what) {
  const size_t at = what.find("line ");
  return "not valid JSON: " + (at == std::string::npos ? what : what.substr(at));
}

// How deeply arrays and objects nest in text, counted up to limit + 1 without building anything:
// the parser and the values it builds recurse once per level, so a small file of brackets
// nested a hundred thousand deep would exhaust the stack. Brackets within strings do not count.
size_t Nesting(std::string_view text, size_t limit) {
  // depth is the number of brackets open now, deepest the most seen; a closer with none open is
  // ignored, so depth never wraps below zero.
  size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      // A backslash escapes the next character, so an escaped quote does not end the string and
      // brackets after it stay uncounted.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      // Once the limit is passed the exact depth no longer matters, so the scan stops there
      // instead of reading the rest of the text.
      if (deepest > limit) break;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

Json ParseJson(std::string_view text) {
  // Cheapest refusals first: the size, then the bracket scan, and only then the recursive parser.
  if (text.size() > kMaxBackupFileBytes) throw TooLargeForABackup(text.size());
  if (Nesting(text, kMaxBackupNesting) > kMaxBackupNesting)
    Fail("", "nested deeper than any backup (more than " + std::to_string(kMaxBackupNesting) +
                 " levels of arrays and objects)");
  Json doc;
  // The DOM parse comes first so that malformed text is reported with its line and column; only
  // well-formed text reaches the repeated-key walk below.
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    Fail("", SyntaxReason(e.what()));
  } catch (const Json::exception& e) {
    // Text the grammar accepts but no value can hold, such as a number beyond a double.
    const std::string what = e.what();
    // Drops the library's bracketed exception id up to and including "] ", keeping its reason; a
    // message without that marker is kept whole.
    const size_t at = what.find("] ");
    Fail("", "not valid JSON: " + (at == std::string::npos ? what : what.substr(at + 2)));
  }
  // Run only after the DOM parse succeeded; the pointer it reports follows the text as written.
  RepeatedKeys repeated;
  Json::sax_parse(text, &repeated);
  if (!repeated.found.empty()) Fail(repeated.found, "the key appears twice");
  return doc;
}

}  // namespace

// An empty pointer: the refusal concerns the document as a whole. The file reader uses it too,
// with the size stat reports, before reading anything.
BackupFileError TooLargeForABackup(size_t size) {
  return BackupFileError("", "larger than any backup (" + std::to_string(size) + " bytes)");
}

namespace {

// Checks the container's kind before the lookup, so a scalar where an object belongs fails at its
// own pointer, while an absent key fails at the key's pointer.
const Json& Member(const Json& object, const std::string& pointer, const char* key) {
  if (!object.is_object()) Fail(pointer, "expected an object");
  const auto it = object.find(key);
  if (it == object.end()) Fail(At(pointer, key), "missing");
  return *it;
}

// Accepts only JSON integers within 0 to max; a float such as 2.0 is refused although its value
// fits. Example: mode 4 against max 3 fails with "expected a whole number 0-3".
uint32_t Whole(const Json& object, const std::string& pointer, const char* key, uint32_t max) {
  const Json& v = Member(object, pointer, key);
  if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > int64_t(max))
    Fail(At(pointer, key), "expected a whole number 0-" + std::to_string(max));
  // The range test above guarantees this conversion keeps the value.
  return v.get<uint32_t>();
}

bool Flag(const Json& object, const std::string& pointer, const char* key) {
  const Json& v = Member(object, pointer, key);
  if (!v.is_boolean()) Fail(At(pointer, key), "expected true or false");
  return v.get<bool>();
}

// The entry limit is checked before any entry is read, so an oversized array fails once, at its
// own pointer.
const Json& ArrayOf(const Json& object, const std::string& pointer, const char* key, size_t max) {
  const Json& v = Member(object, pointer, key);
  if (!v.is_array()) Fail(At(pointer, key), "expected an array");
  if (v.size() > max) Fail(At(pointer, key), "more than " + std::to_string(max) + " entries");
  return v;
}

uint32_t DeviceId(const Json& object, const std::string& pointer) {
  const uint32_t id = Whole(object, pointer, "id", 0xFFFFFFFF);
  // An identity whose upper 16 bits are all ones, for example 0xFFFF0001, is refused; every other
  // 32-bit value is taken.
  if ((id >> 16) == 0xFFFF) Fail(At(pointer, "id"), "the identity of an empty slot names no device");
  return id;
}

// The file equals what its fields rebuild: every difference is a key that does not belong, a
// key that is missing, or a readable value the raw values contradict.
void Agrees(const Json& given, const Json& rebuilt, const std::string& pointer) {
  // Both directions are checked: keys only in the file are unknown, keys only in the rebuilt
  // record are missing, and shared keys recurse with the child pointer.
  if (given.is_object() && rebuilt.is_object()) {
    for (const auto& [key, value] : given.items())
      if (!rebuilt.contains(key)) Fail(At(pointer, key), "unknown key");
    for (const auto& [key, value] : rebuilt.items()) {
      if (!given.contains(key)) Fail(At(pointer, key), "missing");
      Agrees(given[key], value, At(pointer, key));
    }
    return;
  }
  // Equal-length arrays are compared element by element, so a difference is reported at its index;
  // arrays of unequal length fall through to the whole-value comparison below.
  if (given.is_array() && rebuilt.is_array() && given.size() == rebuilt.size()) {
    for (size_t i = 0; i < given.size(); ++i) Agrees(given[i], rebuilt[i], At(pointer, i));
    return;
  }
  // Scalars, and any pair of values of different kinds, must be equal outright; the message shows
  // both values.
  if (given != rebuilt)
    Fail(pointer, "is " + given.dump() + ", but the record's other fields make it " + rebuilt.dump());
}

void ReadController(const Json& doc, Backup& backup) {
  const std::string pointer = "/controller";
  const Json& controller = Member(doc, "", "controller");
  // The controller object sits at the top of the document, hence the fixed pointer "/controller".
  backup.controllerId = Whole(controller, pointer, "id", 0xFFFFFFFF);
  const Json& ip = Member(controller, pointer, "ip");
  if (!ip.is_string()) Fail(At(pointer, "ip"), "expected a text");
  backup.ip = ip.get<std::string>();
  // The mode is limited to 0-3 before ModeOf maps it.
  backup.mode = ModeOf(static_cast<uint16_t>(Whole(controller, pointer, "mode", 3)));
}

void ReadDevices(const Json& doc, Backup& backup) {
  const Json& devices = ArrayOf(doc, "", "devices", kMaxDevices);
  // Starts below 0 so that index 0 may come first; the strict comparison refuses repeated indexes
  // as well as descending ones. Example: indexes 0, 2, 2 fail at /devices/2/index.
  int previous = -1;
  for (size_t i = 0; i < devices.size(); ++i) {
    const std::string pointer = At("/devices", i);
    const Json& d = devices[i];
    BackupDevice device;
    device.index = static_cast<int>(Whole(d, pointer, "index", kMaxDevices - 1));
    if (device.index <= previous) Fail(At(pointer, "index"), "the devices must follow in ascending index order");
    previous = device.index;
    device.id = DeviceId(d, pointer);
    // Each raw field is range-checked against its own maximum before the narrowing cast, so the
    // casts keep the value.
    device.suffixNumber = static_cast<uint8_t>(Whole(d, pointer, "suffixNumber", 255));
    device.outputs = static_cast<uint16_t>(Whole(d, pointer, "outputs", 15));
    device.inputs = static_cast<uint16_t>(Whole(d, pointer, "inputs", 15));
    device.readers = static_cast<uint16_t>(Whole(d, pointer, "readers", 3));
    device.openCollector = Flag(d, pointer, "openCollector");
    device.state = static_cast<uint8_t>(Whole(d, pointer, "state", 255));
    backup.devices.push_back(device);
  }
}

BackupRef ReadRef(const Json& bindings, const std::string& pointer, const char* key) {
  const Json& r = Member(bindings, pointer, key);
  const std::string at = At(pointer, key);
  BackupRef ref;
  // JSON null means an unbound slot and leaves the default-constructed reference as it is.
  if (r.is_null()) return ref;
  if (!r.is_object()) Fail(at, "expected null (unbound) or an object");
  // The presence of "unresolved" alone selects the kind; only that value is read here.
  if (r.contains("unresolved")) {
    ref.kind = BackupRef::Kind::kUnresolved;
    ref.raw = static_cast<IoRef>(Whole(r, at, "unresolved", 0xFFFE));
    return ref;
  }
  ref.kind = BackupRef::Kind::kDevice;
  ref.id = DeviceId(r, at);
  // The file counts channels from 1 to 32, the record from 0: file channel 1 is stored as 0,
  // channel 32 as 31.
  const uint32_t channel = Whole(r, at, "channel", 32);
  if (channel == 0) Fail(At(at, "channel"), "channels count from 1");
  ref.channel = static_cast<int>(channel - 1);
  ref.nc = Flag(r, at, "nc");
  return ref;
}

void ReadPassages(const Json& doc, Backup& backup) {
  const Json& passages = ArrayOf(doc, "", "passages", kMaxPassages);
  for (size_t p = 0; p < passages.size(); ++p) {
    const std::string pointer = At("/passages", p);
    const Json& g = passages[p];
    BackupPassage passage;
    const std::string bindingsAt = At(pointer, "bindings");
    const Json& bindings = Member(g, pointer, "bindings");
    // Each slot is read under the key SlotAt gives for its position, so every slot's key must be
    // present in bindings.
    for (int k = 0; k < kPassageSlots; ++k) passage.slots[k] = ReadRef(bindings, bindingsAt, SlotAt(k).key);
    const Json& params = ArrayOf(g, pointer, "params", kParamBytes);
    // ArrayOf has already refused more than kParamBytes entries; this refuses fewer.
    if (params.size() != kParamBytes) Fail(At(pointer, "params"), "expected 8 bytes");
    for (int b = 0; b < kParamBytes; ++b) {
      const std::string at = At(At(pointer, "params"), static_cast<size_t>(b));
      const Json& v = params[static_cast<size_t>(b)];
      // Bytes 4-7 above 127 read back from the controller as 127: they could never verify.
      const int64_t max = b >= 4 ? 127 : 255;
      // The same bounds test as Whole, written inline because the values are array elements rather
      // than named members.
      if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > max)
        Fail(at, "expected a whole number 0-" + std::to_string(max));
      passage.params[b] = v.get<uint8_t>();
    }
    backup.passages.push_back(passage);
  }
}

}  // namespace

// Escaping goes character by character, so no replacement is escaped again: "a/b~" becomes
// "a~1b~0".
std::string PointerToken(std::string_view key) {
  std::string token;
  for (char c : key) {
    if (c == '~') token += "~0";
    else if (c == '/') token += "~1";
    else token += c;
  }
  return token;
}

Backup ParseBackupFile(std::string_view text) {
  const Json doc = ParseJson(text);
  // The format is checked before the version, so a JSON file of another kind is reported as no
  // backup rather than as a wrong version.
  if (!doc.is_object()) Fail("", "expected an object: this is no orvuQ46 backup");
  const Json& format = Member(doc, "", "format");
  if (format != kBackupFormat) Fail("/format", "expected \"" + std::string(kBackupFormat) + "\": this is no orvuQ46 backup");
  const Json& version = Member(doc, "", "version");
  // A non-integer, or a number below 1, is no version at all; a valid but different number gets
  // its own message naming the version found.
  if (!version.is_number_integer() || version.get<int64_t>() < 1)
    Fail("/version", "expected a version number");
  if (version.get<int64_t>() != kBackupVersion)
    Fail("/version", "version " + version.dump() + " is not read by this program (it reads version " +
                         std::to_string(kBackupVersion) + ")");
  Backup backup;
  const Json& taken = Member(doc, "", "taken");
  if (!taken.is_string()) Fail("/taken", "expected a text");
  backup.taken = taken.get<std::string>();
  ReadController(doc, backup);
  ReadDevices(doc, backup);
  ReadPassages(doc, backup);
  // Rebuilding from the parsed record and comparing the whole document with the result catches
  // keys the readers above never looked at: unknown, missing or contradicting ones.
  Agrees(doc, BackupJson(backup), "");
  return backup;
}

}  // namespace orvu
