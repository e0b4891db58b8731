// Times load_bundle on a prepared bundles folder.
// Usage: bundle_check_bench <bundles folder> <native version> <public key text file> [runs]
// Prints: "<bytes below the bundle folder> <best seconds>".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "bundle_store/bundle_store.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: bundle_check_bench BUNDLES NATIVE PUBKEY_FILE [RUNS]\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const std::string native = argv[2];
  std::ifstream key_file(argv[3]);
  std::stringstream key;
  key << key_file.rdbuf();
  const int runs = argc > 4 ? std::atoi(argv[4]) : 5;

  double best = 1e30;
  std::size_t bytes = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    auto loaded = tarvix::load_bundle_from(
        folder, native, key.str(), [](std::string_view line) { std::cerr << line << '\n'; });
    const auto stop = std::chrono::steady_clock::now();
    if (!loaded) {
      std::cerr << "bundle_check_bench: the bundle was not chosen\n";
      return 1;
    }
    best = std::min(best, std::chrono::duration<double>(stop - start).count());
    if (run == 0) {
      // The kept UI bytes plus the host files' bytes: everything hashed.
      for (const auto& entry : std::filesystem::recursive_directory_iterator(loaded->bundle.dir)) {
        if (entry.is_regular_file()) bytes += entry.file_size();
      }
    }
  }
  std::printf("%zu %.6f\n", bytes, best);
  return 0;
}
