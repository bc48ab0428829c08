// kelvora-pack EXPORT_DIR OUTPUT: packs every file of the static export into one blob
// (see blob_format.hpp), each compressed with brotli.
#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "context/blob_format.hpp"

namespace fs = std::filesystem;

namespace {

void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

bool compress(const std::string& in, std::string& out) {
  std::size_t size = BrotliEncoderMaxCompressedSize(in.size());
  if (size == 0) size = in.size() + 64;
  out.resize(size);
  if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(),
                             reinterpret_cast<const std::uint8_t*>(in.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    return false;
  out.resize(size);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kelvora-pack EXPORT_DIR OUTPUT\n";
    return 2;
  }
  const fs::path root = argv[1];
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());

  std::string blob(context::blob::kMagic, sizeof context::blob::kMagic);
  put_u32(blob, context::blob::kVersion);
  put_u32(blob, static_cast<std::uint32_t>(files.size()));
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string packed;
    if (!in.good() && !in.eof()) {
      std::cerr << "kelvora-pack: cannot read " << file << "\n";
      return 1;
    }
    if (!compress(bytes, packed)) {
      std::cerr << "kelvora-pack: cannot compress " << file << "\n";
      return 1;
    }
    const std::string key = "/" + fs::relative(file, root).generic_string();
    put_u32(blob, static_cast<std::uint32_t>(key.size()));
    blob += key;
    put_u32(blob, static_cast<std::uint32_t>(bytes.size()));
    put_u32(blob, static_cast<std::uint32_t>(packed.size()));
    blob += packed;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(blob.data(), static_cast<std::streamsize>(blob.size()));
  if (!out) {
    std::cerr << "kelvora-pack: cannot write " << argv[2] << "\n";
    return 1;
  }
  std::cout << "kelvora-pack: " << files.size() << " files, " << blob.size() << " bytes\n";
  return 0;
}
