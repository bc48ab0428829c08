// kelvora-pack EXPORT_DIR OUTPUT: packs every file of the static export into one blob
// (see blob_format.hpp) with the script hashes of the content security policy.
#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "pack.hpp"

namespace fs = std::filesystem;

// Gathers the files in memory, hands them to pack and writes the result, returning 2 for wrong
// usage and 1 for a failure it detects.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kelvora-pack EXPORT_DIR OUTPUT\n";
    return 2;
  }
  // Has to come before pack, which hashes through libsodium; a negative result means the library
  // cannot be used.
  if (sodium_init() < 0) {
    std::cerr << "kelvora-pack: libsodium failed to start\n";
    return 1;
  }
  const fs::path root = argv[1];
  std::vector<context::packer::SourceFile> files;
  std::error_code error;
  // A listing error also ends the loop, so `error` is tested again afterwards to tell a broken
  // walk from a finished one.
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
      std::cerr << "kelvora-pack: cannot read " << it->path() << "\n";
      return 1;
    }
    // Keys are relative to the root with "/" as separator on every platform: with root "out",
    // "out/docs/a.js" becomes "/docs/a.js".
    files.push_back({"/" + fs::relative(it->path(), root).generic_string(), std::move(bytes)});
  }
  if (error) {
    std::cerr << "kelvora-pack: cannot list " << root << ": " << error.message() << "\n";
    return 1;
  }
  // Taken now because the vector is moved into pack on the next line.
  const std::size_t count = files.size();
  auto blob = context::packer::pack(std::move(files));
  if (!blob) {
    std::cerr << "kelvora-pack: compression failed\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(blob->data(), static_cast<std::streamsize>(blob->size()));
  if (!out) {
    std::cerr << "kelvora-pack: cannot write " << argv[2] << "\n";
    return 1;
  }
  std::cout << "kelvora-pack: " << count << " files, " << blob->size() << " bytes\n";
  return 0;
}
