// STAND-IN (see README.md in this folder): no JPEG module until it lands.
#include "platform/jpeg_module.h"

namespace brambling {

std::unique_ptr<JpegModule> JpegModule::LoadDefault() { return nullptr; }
std::unique_ptr<JpegModule> JpegModule::LoadFrom(const std::string&) { return nullptr; }
JpegModule::~JpegModule() = default;
int JpegModule::JpegToBmp(const std::string&, const std::string&) const { return 1; }

}  // namespace brambling
