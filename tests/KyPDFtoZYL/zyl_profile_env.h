// A user profile and cache folder of the tests' own: HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME
// point into a folder (with the cache's vexo folder made) while the object lives.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ScopedProfileEnv {
public:
  explicit ScopedProfileEnv(const std::string& folder) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
      const char* v = std::getenv(name);
      m_saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    setenv("HOME", (folder + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
    std::filesystem::create_directories(folder + "/cache/vexo");
  }
  ~ScopedProfileEnv() {
    for (const auto& [name, value] : m_saved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  ScopedProfileEnv(const ScopedProfileEnv&) = delete;
  ScopedProfileEnv& operator=(const ScopedProfileEnv&) = delete;

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
