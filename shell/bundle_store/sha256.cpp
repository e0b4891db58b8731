/*
 * Computes SHA-256 digests through OpenSSL's EVP digest calls, for byte strings and for regular
 * files. Hasher wraps one EVP context. It starts lazily on the first update and is marked
 * unstarted again by finish, so one Hasher can hash several inputs in turn. of and of_file are
 * built on it. of_file opens the path without blocking, refuses anything but a regular file, and
 * reads it in 64 KiB pieces, either through a thread-local buffer or straight into the caller's
 * string.
 */
#include "bundle_store/sha256.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <vector>

namespace tarvix::sha256 {

namespace {

// Fetched once: an implicit fetch on every init costs a lookup per file.
const EVP_MD* sha256_md() {
  // The lambda runs once, at the first call, and C++ makes that initialization thread-safe. When
  // the fetch returns null, the built-in EVP_sha256() table is used instead.
  static const EVP_MD* md = [] {
    const EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return fetched != nullptr ? fetched : EVP_sha256();
  }();
  return md;
}

// Reads in pieces small enough to be hashed while still in the CPU's cache.
constexpr std::size_t kChunk = std::size_t{64} * 1024;

// Closes the descriptor when it leaves scope, so every early return in of_file releases it. A
// negative value from a failed open is left alone. Copy and move are deleted so that a descriptor
// has a single owner.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&&) = delete;
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

// read() until `size` bytes or the end; -1 on error.
ssize_t read_some(int fd, char* into, std::size_t size) {
  std::size_t done = 0;
  // Loops because one read() may return fewer bytes than asked, and EINTR just retries. A short
  // total means end of file: asking for 65536 with 1000 bytes left reads 1000, then 0, and returns
  // 1000.
  while (done < size) {
    const ssize_t n = ::read(fd, into + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

struct Hasher::Impl {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Set by the first update after construction or after finish, which then initialises the context
  // for SHA-256.
  bool started = false;
};

Hasher::Hasher() : impl_(new Impl) {  // NOLINT(cppcoreguidelines-owning-memory)
  if (impl_->ctx == nullptr) throw std::bad_alloc();
}

Hasher::~Hasher() {
  EVP_MD_CTX_free(impl_->ctx);
  delete impl_;  // NOLINT(cppcoreguidelines-owning-memory)
}

void Hasher::update(const void* data, std::size_t size) {
  if (!impl_->started) {
    EVP_DigestInit_ex(impl_->ctx, sha256_md(), nullptr);
    impl_->started = true;
  }
  EVP_DigestUpdate(impl_->ctx, data, size);
}

Digest Hasher::finish() {
  // With no update since the last finish, an empty update starts the context, so finish gives the
  // digest of the empty input. Clearing started makes the next update begin a fresh hash.
  if (!impl_->started) update(nullptr, 0);
  Digest digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(impl_->ctx, digest.data(), &length);
  impl_->started = false;
  return digest;
}

Digest of(std::string_view bytes) {
  Hasher hasher;
  hasher.update(bytes.data(), bytes.size());
  return hasher.finish();
}

std::string to_hex(const Digest& digest) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string hex;
  hex.reserve(digest.size() * 2);
  // High nibble first, so byte 0xA7 gives 'a' then '7'.
  for (const std::uint8_t byte : digest) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0F]);
  }
  return hex;
}

std::optional<Digest> of_file(const std::filesystem::path& path, std::string* keep) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer (it is refused below).
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return std::nullopt;
  struct stat info {};
  // A FIFO, device or directory yields nothing. st_size only sizes keep; the reads below decide
  // the real length.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  const auto expected = static_cast<std::size_t>(info.st_size);
  posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  Hasher hasher;
  // One 64 KiB buffer per thread, allocated on first use and reused by later calls on that thread.
  static thread_local std::vector<char> buffer(kChunk);
  if (keep != nullptr) {
    // Straight into the kept bytes, hashing each piece as soon as it is read.
    keep->clear();
    keep->resize(expected);
    std::size_t offset = 0;
    // Each piece is hashed as soon as it lands in the pre-sized string. A short piece means the
    // file is shorter than fstat said, and keep is then cut to the bytes actually read.
    while (offset < expected) {
      const std::size_t want = std::min(kChunk, expected - offset);
      const ssize_t n = read_some(fd.get(), keep->data() + offset, want);
      if (n < 0) return std::nullopt;
      hasher.update(keep->data() + offset, static_cast<std::size_t>(n));
      offset += static_cast<std::size_t>(n);
      if (static_cast<std::size_t>(n) < want) break;  // the file shrank
    }
    keep->resize(offset);
    if (offset < expected) return hasher.finish();
    // The file may have grown since fstat.
    for (;;) {
      const ssize_t n = read_some(fd.get(), buffer.data(), buffer.size());
      if (n < 0) return std::nullopt;
      hasher.update(buffer.data(), static_cast<std::size_t>(n));
      keep->append(buffer.data(), static_cast<std::size_t>(n));
      if (static_cast<std::size_t>(n) < buffer.size()) break;
    }
    return hasher.finish();
  }

  for (;;) {
    const ssize_t n = read_some(fd.get(), buffer.data(), buffer.size());
    if (n < 0) return std::nullopt;
    hasher.update(buffer.data(), static_cast<std::size_t>(n));
    // A full buffer may not be the end, so reading goes on until a short read. A file of exactly
    // two 64 KiB pieces ends with one extra read of 0 bytes, which hashes nothing.
    if (static_cast<std::size_t>(n) < buffer.size()) break;
  }
  return hasher.finish();
}

}  // namespace tarvix::sha256
