#include "bundle_store/manifest.h"

#include <array>
#include <nlohmann/json.hpp>

namespace tarvix {

namespace {

using json = nlohmann::json;

// Streams the JSON events into a Manifest, refusing every shape error as soon
// as it shows. Values of unknown keys are skipped whole, whatever they hold.
class ManifestReader final : public nlohmann::json_sax<json> {
 public:
  [[nodiscard]] Manifest take() { return std::move(manifest_); }

  bool null() override { return scalar(Want::kSkip); }
  bool boolean(bool /*value*/) override { return scalar(Want::kSkip); }
  bool number_integer(number_integer_t /*value*/) override {
    // Only numbers written with a minus sign arrive here.
    return scalar(Want::kSkip);
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (skip_depth_ > 0) return true;
    const Want want = take_want();
    if (want == Want::kBuild) {
      manifest_.build = value;
      return true;
    }
    return want == Want::kSkip;
  }
  bool number_float(number_float_t /*value*/, const string_t& /*text*/) override {
    // Fractions, exponents and integers beyond 2^64 - 1.
    return scalar(Want::kSkip);
  }
  bool binary(binary_t& /*value*/) override { return scalar(Want::kSkip); }

  bool string(string_t& value) override {
    if (skip_depth_ > 0) return true;
    switch (take_want()) {
      case Want::kNative:
        manifest_.native = std::move(value);
        return true;
      case Want::kPath:
        manifest_.files.back().path = std::move(value);
        return true;
      case Want::kSha256:
        manifest_.files.back().sha256 = std::move(value);
        return true;
      case Want::kSkip:
        return true;
      default:
        return false;
    }
  }

  bool start_object(std::size_t /*size*/) override {
    if (skip_depth_ > 0) {
      ++skip_depth_;
      return true;
    }
    switch (take_want()) {
      case Want::kManifest:
        stack_.push_back({Kind::kManifestObject});
        return true;
      case Want::kEntry:
        manifest_.files.emplace_back();
        stack_.push_back({Kind::kEntryObject});
        return true;
      case Want::kSkip:
        skip_depth_ = 1;
        return true;
      default:
        return false;
    }
  }

  bool key(string_t& name) override {
    if (skip_depth_ > 0) return true;
    Frame& frame = stack_.back();
    unsigned bit = 0;
    Want want = Want::kSkip;
    if (frame.kind == Kind::kManifestObject) {
      if (name == "native") {
        bit = 1, want = Want::kNative;
      } else if (name == "build") {
        bit = 2, want = Want::kBuild;
      } else if (name == "files") {
        bit = 4, want = Want::kFiles;
      }
    } else if (frame.kind == Kind::kEntryObject) {
      if (name == "path") {
        bit = 1, want = Want::kPath;
      } else if (name == "sha256") {
        bit = 2, want = Want::kSha256;
      }
    } else {
      return false;
    }
    if ((frame.seen & bit) != 0) return false;  // the same key twice
    frame.seen |= bit;
    frame.pending = want;
    return true;
  }

  bool end_object() override {
    if (skip_depth_ > 0) {
      --skip_depth_;
      return true;
    }
    const Frame frame = stack_.back();
    stack_.pop_back();
    if (frame.kind == Kind::kManifestObject) return frame.seen == 7;
    if (frame.kind == Kind::kEntryObject) return frame.seen == 3;
    return false;
  }

  bool start_array(std::size_t /*size*/) override {
    if (skip_depth_ > 0) {
      ++skip_depth_;
      return true;
    }
    switch (take_want()) {
      case Want::kManifest:
        stack_.push_back({Kind::kManifestArray});
        return true;
      case Want::kFiles:
        stack_.push_back({Kind::kFilesArray});
        return true;
      case Want::kEntry:
        manifest_.files.emplace_back();
        stack_.push_back({Kind::kEntryArray});
        return true;
      case Want::kSkip:
        skip_depth_ = 1;
        return true;
      default:
        return false;
    }
  }

  bool end_array() override {
    if (skip_depth_ > 0) {
      --skip_depth_;
      return true;
    }
    const Frame frame = stack_.back();
    stack_.pop_back();
    switch (frame.kind) {
      case Kind::kManifestArray:
        return frame.index == 3;
      case Kind::kEntryArray:
        return frame.index == 2;
      case Kind::kFilesArray:
        return true;
      default:
        return false;
    }
  }

  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& /*error*/) override {
    return false;
  }

 private:
  enum class Want { kNone, kManifest, kNative, kBuild, kFiles, kEntry, kPath, kSha256, kSkip };
  enum class Kind { kManifestObject, kManifestArray, kFilesArray, kEntryObject, kEntryArray };
  struct Frame {
    Kind kind;
    unsigned seen = 0;           // objects: the keys met so far, one bit each
    Want pending = Want::kNone;  // objects: what the value after the last key is
    int index = 0;               // arrays: the values begun so far
  };

  // What the value that begins now must be.
  Want take_want() {
    if (stack_.empty()) {
      if (root_seen_) return Want::kNone;
      root_seen_ = true;
      return Want::kManifest;
    }
    Frame& frame = stack_.back();
    switch (frame.kind) {
      case Kind::kManifestObject:
      case Kind::kEntryObject:
        return std::exchange(frame.pending, Want::kNone);
      case Kind::kManifestArray: {
        constexpr std::array kOrder = {Want::kNative, Want::kBuild, Want::kFiles};
        const auto i = static_cast<std::size_t>(frame.index++);
        return i < kOrder.size() ? kOrder[i] : Want::kNone;
      }
      case Kind::kEntryArray: {
        constexpr std::array kOrder = {Want::kPath, Want::kSha256};
        const auto i = static_cast<std::size_t>(frame.index++);
        return i < kOrder.size() ? kOrder[i] : Want::kNone;
      }
      case Kind::kFilesArray:
        return Want::kEntry;
    }
    return Want::kNone;
  }

  // A value that is only acceptable as `accepted` (or inside a skipped one).
  bool scalar(Want accepted) {
    if (skip_depth_ > 0) return true;
    return take_want() == accepted;
  }

  Manifest manifest_;
  std::vector<Frame> stack_;
  std::size_t skip_depth_ = 0;
  bool root_seen_ = false;
};

}  // namespace

std::optional<Manifest> parse_manifest(std::string_view bytes) {
  // The JSON reader would skip a UTF-8 byte-order mark; the manifest has none.
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  // It would also take a NUL byte for the end of the input and ignore what
  // follows; JSON text never holds one (not even inside a string).
  if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
  ManifestReader reader;
  try {
    const bool ok = json::sax_parse(bytes.data(), bytes.data() + bytes.size(), &reader,
                                    nlohmann::detail::input_format_t::json, /*strict=*/true,
                                    /*ignore_comments=*/false);
    if (!ok) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return reader.take();
}

}  // namespace tarvix
