/*
 * Test fixtures for the bundle store: temporary folders, file read and write helpers, and two
 * signing keys behind `SigningKey`. One key is driven through the `minisign` program; the other is
 * an OpenSSL Ed25519 key that writes minisign's key and signature text itself. `write_bundle`
 * combines a `BundleSpec` with either key to lay out files, a manifest and its signature.
 * `snapshot` and `ScopedEnv` let a test record a folder's contents and change one environment
 * variable for a single scope.
 */
#include "support/bundle_fixtures.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "bundle_store/base64.h"
#include "bundle_store/sha256.h"

namespace tarvix::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarvix-test-XXXXXX").string();
  // `mkdtemp` replaces the trailing XXXXXX in the buffer itself, so `pattern` already holds the
  // created folder's name when it is stored.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // Every call below uses the `error_code` overloads, so the destructor never throws; a failed
  // walk or removal simply leaves files behind.
  std::error_code error;
  // Make everything removable again (tests take write permission away).
  for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    // Owner permissions are added to each entry first; without them `remove_all` could not delete
    // inside folders a test made read-only.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
  }
  std::filesystem::remove_all(path_, error);
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The check follows the write, so a file that fails to open or a short write both throw.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  // Nothing here reports a file that cannot be opened; the result is then an empty string.
  bytes << in.rdbuf();
  return bytes.str();
}

std::string sha256_hex(std::string_view bytes) { return sha256::to_hex(sha256::of(bytes)); }

std::string base64(std::string_view bytes) { return base64::encode(bytes); }

int run(const std::string& command_line) {
  // The return value is what `std::system` gives, so any non-zero value counts as failure to the
  // callers below.
  return std::system(command_line.c_str());  // NOLINT(cert-env33-c): test set-up
}

// ---- minisign program ----

MinisignKey::MinisignKey() {
  const auto dir = dir_.path().string();
  // `-W` makes a key without a password, so the later `-S` call needs no input; both key files
  // stay in this object's own folder.
  if (run("minisign -G -W -p '" + dir + "/key.pub' -s '" + dir + "/key.sec' >/dev/null") != 0) {
    throw std::runtime_error("minisign -G failed");
  }
}

std::string MinisignKey::public_key_file() const { return read_file(dir_.path() / "key.pub"); }

std::string MinisignKey::sign(std::string_view message, Algorithm algorithm,
                              const std::string& trusted_comment) const {
  const auto dir = dir_.path().string();
  // Each call overwrites `message` and `message.sig`, so a returned signature is only valid until
  // the next call to `sign`.
  write_file(dir_.path() / "message", message);
  std::string command = "minisign -S ";
  if (algorithm == Algorithm::kLegacy) command += "-l ";
  // The trusted comment is placed inside single quotes on the shell line, so it must not contain a
  // single quote.
  command += "-s '" + dir + "/key.sec' -m '" + dir + "/message' -x '" + dir + "/message.sig' -t '" +
             trusted_comment + "' >/dev/null";
  if (run(command) != 0) throw std::runtime_error("minisign -S failed");
  return read_file(dir_.path() / "message.sig");
}

// ---- OpenSSL ----

namespace {
// `pkey_` is kept as `void*` in the class, and this cast turns it back into the OpenSSL type.
EVP_PKEY* as_pkey(void* key) { return static_cast<EVP_PKEY*>(key); }
}  // namespace

OpensslKey::OpensslKey() {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
  if (key == nullptr) throw std::runtime_error("Ed25519 key generation failed");
  pkey_ = key;
  public_key_.resize(32);
  std::size_t length = public_key_.size();
  // The raw Ed25519 public key is 32 bytes, matching the size reserved above.
  EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(public_key_.data()), &length);
  key_id_.resize(8);
  // The 8-byte key id is random, and the id written into signatures starts out as a copy of it.
  RAND_bytes(reinterpret_cast<unsigned char*>(key_id_.data()), 8);
  signing_key_id_ = key_id_;
}

OpensslKey::~OpensslKey() { EVP_PKEY_free(as_pkey(pkey_)); }

std::string OpensslKey::ed25519(std::string_view message) const {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  std::string signature(64, '\0');
  std::size_t length = signature.size();
  // Ed25519 is used in one-shot mode, so no digest is passed and `EVP_DigestSign` signs the whole
  // message in a single call.
  EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, as_pkey(pkey_));
  EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                 reinterpret_cast<const unsigned char*>(message.data()), message.size());
  EVP_MD_CTX_free(ctx);
  return signature;
}

std::string OpensslKey::public_key_file() const {
  // The Base64 body is the tag "Ed" (2 bytes), the key id (8 bytes) and the public key (32 bytes):
  // 42 bytes, which encode to 56 characters.
  return "untrusted comment: test public key\n" + base64("Ed" + key_id_ + public_key_) + "\n";
}

std::string OpensslKey::sign(std::string_view message, Algorithm algorithm,
                             const std::string& trusted_comment) const {
  std::string signed_bytes(message);
  // In prehashed mode the Ed25519 signature covers the 64-byte BLAKE2b-512 digest of the message
  // instead of the message bytes themselves.
  if (algorithm == Algorithm::kPrehashed) {
    std::string digest(64, '\0');
    unsigned int length = 0;
    EVP_Digest(message.data(), message.size(), reinterpret_cast<unsigned char*>(digest.data()),
               &length, EVP_blake2b512(), nullptr);
    signed_bytes = digest;
  }
  const std::string signature = ed25519(signed_bytes);
  // The second signature covers the first signature's bytes followed by the trusted comment text,
  // which binds the comment to the signature.
  const std::string global = ed25519(signature + trusted_comment);
  const std::string tag = algorithm == Algorithm::kPrehashed ? "ED" : "Ed";
  // The signature line is the 2-byte tag, the 8-byte signing key id and the 64-byte signature: 74
  // bytes encoded as Base64.
  return "untrusted comment: signature from test key\n" +
         base64(tag + signing_key_id_ + signature) + "\ntrusted comment: " + trusted_comment +
         "\n" + base64(global) + "\n";
}

// ---- bundles ----

std::string BundleSpec::manifest_bytes() const {
  // An explicit manifest is returned unchanged, so a test can sign bytes that the file list would
  // never produce.
  if (manifest) return *manifest;
  // `ordered_json` keeps the keys in insertion order ("native", "build", "files"), so the bytes,
  // and the signature over them, are the same on every run.
  nlohmann::ordered_json files_json = nlohmann::ordered_json::array();
  for (const auto& [path, bytes] : files) {
    files_json.push_back({{"path", path}, {"sha256", sha256_hex(bytes)}});
  }
  for (const auto& [path, hash] : listed_only)
    files_json.push_back({{"path", path}, {"sha256", hash}});
  nlohmann::ordered_json document = {{"native", native}, {"build", build}, {"files", files_json}};
  return document.dump(2) + "\n";
}

std::filesystem::path write_bundle(const std::filesystem::path& bundles, const BundleSpec& spec,
                                   const SigningKey& key,
                                   const std::optional<std::string>& folder_name) {
  // By default the folder is the spec's name, for example "0.2.2-17" for the default native
  // version and build.
  const std::filesystem::path dir = bundles / folder_name.value_or(spec.name());
  std::filesystem::create_directories(dir);
  for (const auto& [path, bytes] : spec.files) write_file(dir / path, bytes);
  const std::string manifest = spec.manifest_bytes();
  write_file(dir / "bundle.json", manifest);
  write_file(dir / "bundle.json.sig",
             base64(key.sign(manifest, spec.algorithm, spec.trusted_comment)) + "\n");
  return dir;
}

std::map<std::string, std::string> snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const auto relative = std::filesystem::relative(it->path(), root).string();
    // Keys are paths relative to `root`; a folder is recorded as "<dir>" so that empty folders
    // also show up, and a walk error quietly ends the listing.
    files[relative] = it->is_regular_file() ? read_file(it->path()) : std::string("<dir>");
  }
  return files;
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // The earlier value is saved before any change, so the destructor can put it back; a variable
  // that was unset is unset again.
  if (const char* old = std::getenv(name_.c_str())) previous_ = old;
  if (value) {
    ::setenv(name_.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (previous_) {
    ::setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

}  // namespace tarvix::testing
