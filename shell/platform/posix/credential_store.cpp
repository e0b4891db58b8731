/*
 * Stores credential text by key, either in the Secret Service through libsecret, matched on the
 * "key" attribute of one fixed schema, or in a JSON object file under tarvix_home. The first
 * public call probes for a service once, and that choice holds for the rest of the process. The
 * file store reads the whole object, changes one member and replaces the file through a temporary
 * file and rename. Every call reports through CredentialResult rather than throwing.
 */
#include "platform/credential_store.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/env.h"
#include "platform/stderr.h"

namespace tarvix::platform {
namespace {

namespace fs = std::filesystem;

CredentialResult failure(std::string why) { return {false, std::nullopt, std::move(why)}; }
CredentialResult success(std::optional<std::string> value = std::nullopt) {
  return {true, std::move(value), {}};
}

const SecretSchema* schema() {
  // Static so the pointer returned stays valid; the attribute list ends at the null-named entry
  // and the remaining fields stay zero.
  static const SecretSchema kSchema = {
      "com.tarvix.desktop.Credential",
      SECRET_SCHEMA_NONE,
      {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &kSchema;
}

// Whether a secret service answers; asked once per process. When none does,
// the file store is used and that is said once.
bool secret_service_available() {
  static std::once_flag once;
  static bool available = false;
  // call_once makes concurrent first calls share one probe, so every caller sees the same answer
  // and the notice is printed at most once.
  std::call_once(once, [] {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    available = service != nullptr && error == nullptr;
    if (service) g_object_unref(service);
    if (error) g_error_free(error);
    if (!available) {
      const auto base = tarvix_home();
      write_stderr_line(
          "credentials: no secret service; keeping the session in " +
          (base ? credential_file_in(*base).string() : std::string("(no home folder)")));
    }
  });
  return available;
}

std::optional<fs::path> fallback_file() {
  const auto base = tarvix_home();
  if (!base) return std::nullopt;
  return credential_file_in(*base);
}

CredentialResult from_error(GError* error, const char* what) {
  std::string why = std::string(what) + ": " + (error ? error->message : "unknown error");
  if (error) g_error_free(error);
  return failure(std::move(why));
}

// Reads the whole file; a missing file is an empty store.
std::optional<nlohmann::json> read_store(const fs::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    // Only a file that does not exist counts as empty; one that exists but cannot be opened is an
    // error.
    if (!fs::exists(file)) return nlohmann::json::object();
    *error = "cannot read " + file.string();
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // Parsing without exceptions: invalid text, or valid JSON that is not an object such as an
  // array, is reported as damaged.
  auto json = nlohmann::json::parse(text.str(), nullptr, false);
  if (!json.is_object()) {
    *error = file.string() + " is damaged";
    return std::nullopt;
  }
  return json;
}

// Replaces the file in one step with a new private file, so that a failed
// write loses nothing.
bool write_store(const fs::path& file, const nlohmann::json& store, std::string* error) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  const fs::path temp = file.string() + ".tmp";
  ::unlink(temp.c_str());
  // O_EXCL fails if anything exists at the path, and mode 0600 keeps the new file private before
  // any data is written.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = "cannot write " + temp.string() + ": " + std::strerror(errno);
    return false;
  }
  const std::string text = store.dump();
  std::size_t done = 0;
  // Retries after EINTR and continues after short writes; an error or zero-byte write stops the
  // loop and fails the check below.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool written = done == text.size() && ::fsync(fd) == 0;
  ::close(fd);
  // rename replaces the old file in one step, so readers see either the old store or the complete
  // new one.
  if (!written || ::rename(temp.c_str(), file.c_str()) != 0) {
    *error = "cannot write " + file.string() + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

fs::path credential_file_in(const fs::path& base) { return base / "credentials.json"; }

CredentialResult file_credential_get(const fs::path& file, std::string_view key) {
  std::string error;
  const auto store = read_store(file, &error);
  if (!store) return failure(error);
  const auto it = store->find(key);
  // A missing key, or one holding a non-string value, succeeds with no value.
  if (it == store->end() || !it->is_string()) return success();
  return success(it->get<std::string>());
}

CredentialResult file_credential_set(const fs::path& file, std::string_view key,
                                     std::string_view value) {
  std::string error;
  auto store = read_store(file, &error);
  if (!store) return failure(error);
  (*store)[std::string(key)] = std::string(value);
  if (!write_store(file, *store, &error)) return failure(error);
  return success();
}

CredentialResult file_credential_remove(const fs::path& file, std::string_view key) {
  std::string error;
  auto store = read_store(file, &error);
  if (!store) return failure(error);
  // Nothing erased means nothing to rewrite, so removing an absent key succeeds without touching
  // the file.
  if (store->erase(std::string(key)) == 0) return success();
  if (!write_store(file, *store, &error)) return failure(error);
  return success();
}

CredentialResult credential_get(std::string_view key) {
  // libsecret needs NUL-terminated text, which a string_view does not guarantee.
  const std::string k(key);
  if (!secret_service_available()) {
    const auto file = fallback_file();
    return file ? file_credential_get(*file, key) : failure("no home folder");
  }
  GError* error = nullptr;
  gchar* value = secret_password_lookup_sync(schema(), nullptr, &error, "key", k.c_str(), nullptr);
  if (error) return from_error(error, "credential store");
  // A null value with no error means no stored item matched.
  if (!value) return success();
  std::string text(value);
  secret_password_free(value);
  return success(std::move(text));
}

CredentialResult credential_set(std::string_view key, std::string_view value) {
  const std::string k(key);
  const std::string v(value);
  if (!secret_service_available()) {
    const auto file = fallback_file();
    return file ? file_credential_set(*file, key, value) : failure("no home folder");
  }
  GError* error = nullptr;
  const std::string label = "Tarvix " + k;
  // The label is what keyring tools display; the item is found again by its "key" attribute, not
  // by the label.
  secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), v.c_str(), nullptr,
                             &error, "key", k.c_str(), nullptr);
  if (error) return from_error(error, "credential store");
  return success();
}

CredentialResult credential_remove(std::string_view key) {
  const std::string k(key);
  if (!secret_service_available()) {
    const auto file = fallback_file();
    return file ? file_credential_remove(*file, key) : failure("no home folder");
  }
  GError* error = nullptr;
  secret_password_clear_sync(schema(), nullptr, &error, "key", k.c_str(), nullptr);
  if (error) return from_error(error, "credential store");
  return success();
}

}  // namespace tarvix::platform
