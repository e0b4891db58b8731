/*
 * Chooses the bundle that bundles/current names, keeps its UI files in memory, and maintains the
 * bad list. load_bundle_from checks in a fixed order, from cheapest to most costly. It reads the
 * name and the bad list first, then verifies the signature over the raw manifest bytes before
 * parsing them. Next it matches the native version and the folder name, and finally hashes every
 * listed file while moving the ui files into a BundleAssets. Any failure or thrown exception
 * returns nothing, and only a bad signature or a hash mismatch is reported to the sink.
 * mark_bundle_bad_in rewrites the whole bad file with the new name appended.
 */
#include "bundle_store/bundle_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>

#include "bundle_store/base64.h"
#include "bundle_store/manifest.h"
#include "bundle_store/minisign.h"
#include "bundle_store/sha256.h"
#include "bundle_store/text.h"
#include "platform/env.h"
#include "platform/stderr.h"

namespace tarvix {

// ---- BundleAssets ----------------------------------------------------------

void BundleAssets::put(std::string key, std::string bytes) {
  // A second put of the same key replaces the first value rather than keeping it.
  files_.insert_or_assign(std::move(key), std::move(bytes));
}

// The map's std::less<> comparator lets string_view keys be looked up without first building a
// std::string.
bool BundleAssets::contains(std::string_view key) const { return files_.find(key) != files_.end(); }

const std::string* BundleAssets::find(std::string_view key) const {
  const auto it = files_.find(key);
  // The pointer refers to the map's own string; a later put of the same key changes what it holds.
  return it == files_.end() ? nullptr : &it->second;
}

std::optional<std::string> BundleAssets::get(std::string_view key) const {
  if (const std::string* bytes = find(key)) return *bytes;
  return std::nullopt;
}

void BundleAssets::for_each(
    const std::function<void(std::string_view key, std::string_view bytes)>& visit) const {
  for (const auto& [key, bytes] : files_) visit(key, bytes);
}

std::optional<std::string> BundleAssets::csp_hashes(std::string_view /*key*/) const {
  return std::nullopt;
}

// ---- Paths and files -------------------------------------------------------

bool is_safe_bundle_path(std::string_view path) {
  // For example, "ui/index.html" passes, a bare "ui" passes, and both "ui/" and "ui//a" fail on an
  // empty component.
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  if (first != "host" && first != "ui") return false;
  if (slash == std::string_view::npos) return true;
  std::string_view rest = path.substr(slash + 1);
  for (;;) {
    const auto next = rest.find('/');
    const std::string_view component = rest.substr(0, next);
    if (component.empty() || component == "." || component == "..") return false;
    for (const char c : component) {
      const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' || c == '@';
      if (!allowed) return false;
    }
    if (next == std::string_view::npos) return true;
    rest = rest.substr(next + 1);
  }
}

std::optional<std::filesystem::path> bundles_dir() {
  auto base = platform::tarvix_home();
  if (!base) return std::nullopt;
  return *base / "bundles";
}

namespace {

// The whole file as bytes; nothing when it cannot be read.
std::optional<std::string> read_bytes(const std::filesystem::path& path) {
  std::string bytes;
  // sha256::of_file also fills `bytes` with the file's contents; the digest is discarded, and only
  // success matters here.
  if (!sha256::of_file(path, &bytes)) return std::nullopt;
  return bytes;
}

// The whole file as UTF-8 text; nothing when it cannot be read or is not UTF-8.
std::optional<std::string> read_text(const std::filesystem::path& path) {
  auto bytes = read_bytes(path);
  if (!bytes || !bundle_text::is_utf8(*bytes)) return std::nullopt;
  return bytes;
}

// Trims `text`, decodes it from Base64 and requires UTF-8.
std::optional<std::string> decode_text(std::string_view text) {
  // Trimming is required because the strict Base64 decoder rejects any surrounding white space or
  // line feeds.
  auto decoded = base64::decode(bundle_text::trim(text));
  if (!decoded || !bundle_text::is_utf8(*decoded)) return std::nullopt;
  return decoded;
}

bool signature_holds(std::string_view pubkey_text, std::string_view signature_text,
                     std::string_view manifest_bytes) {
  // Both the key and the signature arrive as Base64 of a whole minisign file; each is unwrapped
  // here, then parsed.
  const auto key_file = decode_text(pubkey_text);
  if (!key_file) return false;
  const auto key = minisign::parse_public_key(*key_file);
  if (!key) return false;
  const auto signature_file = decode_text(signature_text);
  if (!signature_file) return false;
  const auto signature = minisign::parse_signature(*signature_file);
  if (!signature) return false;
  return minisign::verify(*key, *signature, manifest_bytes);
}

bool listed_as_bad(const std::filesystem::path& folder, std::string_view name) {
  const auto bad = read_text(folder / "bad");
  if (!bad) return false;  // unreadable: an empty list
  for (const std::string_view line : bundle_text::split_lines(*bad)) {
    // Each line is trimmed, so spaces or a carriage return around a listed name still match it.
    if (bundle_text::trim(line) == name) return true;
  }
  return false;
}

std::string decimal(std::uint64_t value) {
  std::array<char, 24> digits{};
  // 24 characters hold the 20 digits of the largest 64-bit value; to_chars ignores the locale.
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  return {digits.data(), result.ptr};
}

}  // namespace

// ---- Choosing --------------------------------------------------------------

std::optional<LoadedBundle> load_bundle(std::string_view native_version,
                                        std::string_view update_pubkey) {
  return load_bundle_from(bundles_dir(), native_version, update_pubkey,
                          [](std::string_view line) { platform::write_stderr_line(line); });
}

std::optional<LoadedBundle> load_bundle_from(const std::optional<std::filesystem::path>& folder,
                                             std::string_view native_version,
                                             std::string_view update_pubkey,
                                             const DiagnosticSink& diagnostics) {
  // The sink may be empty, and then nothing is reported.
  auto say = [&](const std::string& line) {
    if (diagnostics) diagnostics(line);
  };
  try {
    if (!folder) return std::nullopt;

    const auto current = read_text(*folder / "current");
    if (!current) return std::nullopt;
    const std::string name(bundle_text::trim(*current));
    if (name.empty()) return std::nullopt;

    // The bad list is consulted before anything inside the bundle folder is read.
    if (listed_as_bad(*folder, name)) return std::nullopt;

    const std::filesystem::path dir = *folder / name;
    // The manifest is read as raw bytes with no UTF-8 check, because the signature covers exactly
    // these bytes.
    const auto manifest_bytes = read_bytes(dir / "bundle.json");
    if (!manifest_bytes) return std::nullopt;
    const auto signature_text = read_text(dir / "bundle.json.sig");
    if (!signature_text) return std::nullopt;

    // The signature is checked before parsing, so the manifest parser only ever sees signed bytes.
    if (!signature_holds(update_pubkey, *signature_text, *manifest_bytes)) {
      say("bundle " + name + ": bad signature");
      return std::nullopt;
    }

    const auto manifest = parse_manifest(*manifest_bytes);
    if (!manifest) return std::nullopt;
    if (manifest->native != native_version) return std::nullopt;
    // The folder name must be "<native>-<build>": native "0.2.2" and build 17 require the name
    // "0.2.2-17", which ties the unsigned folder name to the signed manifest.
    if (manifest->native + "-" + decimal(manifest->build) != name) return std::nullopt;

    auto assets = std::make_unique<BundleAssets>();
    bool host_entry = false;
    std::string bytes;
    for (const FileEntry& entry : manifest->files) {
      // Each path is checked before any file is opened, so a listed path cannot lead outside
      // `dir`.
      if (!is_safe_bundle_path(entry.path)) return std::nullopt;
      // The path is already safe, so its first component is exactly "host" or "ui", and this
      // prefix test picks out the ui entries.
      const bool ui = entry.path.starts_with("ui");
      // Only ui files have their contents kept; host files are hashed but not held.
      const auto digest = sha256::of_file(dir / entry.path, ui ? &bytes : nullptr);
      if (!digest) return std::nullopt;
      if (sha256::to_hex(*digest) != entry.sha256) {
        say("bundle " + name + ": " + entry.path + " does not match its hash");
        return std::nullopt;
      }
      if (ui) {
        // Dropping the two characters "ui" keeps the leading slash: "ui/index.html" becomes
        // "/index.html".
        assets->put(entry.path.substr(2), std::move(bytes));
        // Resets the moved-from string so the next ui file is read into an empty one.
        bytes = std::string();
      }
      if (entry.path == "host/index.mjs") host_entry = true;
    }
    if (!assets->contains("/index.html") || !host_entry) return std::nullopt;

    return LoadedBundle{ChosenBundle{name, dir}, std::move(assets)};
  } catch (const std::exception&) {
    // Out of memory or a path the file system refuses: no bundle this time.
    return std::nullopt;
  }
}

// ---- The bad list ----------------------------------------------------------

void mark_bundle_bad(std::string_view name) noexcept {
  try {
    mark_bundle_bad_in(bundles_dir(), name);
  } catch (...) {  // NOLINT(bugprone-empty-catch): every error is ignored
  }
}

void mark_bundle_bad_in(const std::optional<std::filesystem::path>& folder,
                        std::string_view name) noexcept {
  try {
    if (!folder) return;
    const std::filesystem::path file = *folder / "bad";
    // A missing, unreadable or non-UTF-8 bad file counts as empty, so the rewrite below leaves
    // only the new name.
    std::string text = read_text(file).value_or(std::string());
    // A last line without its line feed would otherwise run into the new name.
    if (!text.empty() && text.back() != '\n') text.push_back('\n');
    text.append(name);
    text.push_back('\n');

    // O_TRUNC rewrites the whole file with the old text plus the new name; the 0666 mode is
    // reduced by the process umask.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return;
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
      // write may store fewer bytes than asked, so the loop continues from where it stopped.
      const ssize_t n = ::write(fd, data, left);
      if (n < 0) {
        // An interrupted write is retried; any other error stops, leaving whatever was already
        // written.
        if (errno == EINTR) continue;
        break;
      }
      data += n;
      left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
  } catch (...) {  // NOLINT(bugprone-empty-catch): every error is ignored
  }
}

}  // namespace tarvix
