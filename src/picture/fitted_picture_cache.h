// Fitted pictures shared by the picture loaders of one build, one per
// worker: each distinct picture (the file as it is on the disk, and every
// setting of the fitting) is decoded and fitted once, however many pages
// use it. Bounded in memory: the pictures used longest ago make room.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "base/frame_buffers.h"
#include "picture/picture_fitting.h"

namespace brambling {

class FittedPictureCache {
 public:
  // What the fitted picture depends on: the file (its host path, device,
  // inode, size and modification time) and how it is read and fitted.
  struct Key {
    std::string hostPath;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t lastWrite = 0;  // nanoseconds since the epoch
    bool jpeg = false;
    int targetWidth = 0;
    int targetHeight = 0;
    int aspectCode = 0;
    PictureBorder border;
    bool operator==(const Key& other) const;
  };

  // Bytes of raster kept at most (a fitted page background is 1 MiB).
  static constexpr std::size_t kDefaultByteLimit = 32u << 20;
  explicit FittedPictureCache(std::size_t byteLimit = kDefaultByteLimit) : byteLimit_(byteLimit) {}
  FittedPictureCache(const FittedPictureCache&) = delete;
  FittedPictureCache& operator=(const FittedPictureCache&) = delete;

  // The picture of key into raster: a copy of the one kept, else fit(raster)
  // makes it (its result is returned; only a 0 is kept, and only when keep:
  // a picture no one asks for again need not take room). While one caller
  // fits a picture, the others that want the same one wait for it; when it
  // fails, the next of them tries itself.
  int Load(const Key& key, PageRaster& raster, const std::function<int(PageRaster&)>& fit, bool keep = true);

  // For the tests: pictures fitted through Load, and bytes kept now.
  int fittedCount() const;
  std::size_t keptBytes() const;

 private:
  struct Entry {
    Key key;
    PageRaster raster;
  };
  std::list<Entry>::iterator Find(const Key& key);
  bool InWork(const Key& key) const;

  const std::size_t byteLimit_;
  mutable std::mutex mutex_;
  std::condition_variable done_;
  std::list<Entry> entries_;  // most recently used first
  std::vector<Key> inWork_;   // being fitted now
  std::size_t bytes_ = 0;
  int fitted_ = 0;
};

}  // namespace brambling
