// Throughput of the N3R toolkit: writing polylines in binary form (MB/s, points/s, peak
// memory), and reading a binary stream of polylines back.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <zlib.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "n3r/core/zt_file.h"
#include "n3r/opcodes/zt_polyline.h"

namespace {

// A sink that counts bytes (or keeps them, for the read benchmark's input).
struct Sink {
  std::string* keep = nullptr;
  size_t bytes = 0;
  size_t position = 0;
  const std::string* source = nullptr;

  static Sink& of(ZT_File& f) { return *static_cast<Sink*>(f.client_data()); }
  static ZT_Result ok(ZT_File&) { return ZT_Result::Ok; }
  static ZT_Result write(ZT_File& f, int32_t n, const void* p) {
    Sink& s = of(f);
    s.bytes += static_cast<size_t>(n);
    if (s.keep)
      s.keep->append(static_cast<const char*>(p), static_cast<size_t>(n));
    return ZT_Result::Ok;
  }
  static ZT_Result read(ZT_File& f, int32_t n, int32_t& got, void* p) {
    Sink& s = of(f);
    got = 0;
    if (s.position >= s.source->size())
      return ZT_Result::At_End_Of_File;
    size_t k = std::min<size_t>(static_cast<size_t>(n), s.source->size() - s.position);
    std::memcpy(p, s.source->data() + s.position, k);
    s.position += k;
    got = static_cast<int32_t>(k);
    return ZT_Result::Ok;
  }
  static ZT_Result seek(ZT_File& f, int32_t d, int32_t& moved) {
    Sink& s = of(f);
    s.position += static_cast<size_t>(d);
    moved = d;
    return ZT_Result::Ok;
  }
  static ZT_Result tell(ZT_File& f, int32_t& at) {
    at = static_cast<int32_t>(of(f).position);
    return ZT_Result::Ok;
  }
  void attach(ZT_File& f) {
    f.set_stream_callbacks(&ok, &ok, &read, &write, &seek, &ok, &tell);
    f.set_client_data(this);
  }
};

// Writes `total` points as polylines of 1000 points that do not share end points, compressed
// from the first polyline on when `target` asks for a codec (601 zlib, 38 LZ).
size_t write_polylines(Sink& sink, int64_t total, int32_t target = 0) {
  ZT_File file;
  sink.attach(file);
  file.set_file_mode(2);
  if (target)
    file.heuristics().target_version = target;
  file.open();
  file.heuristics().allow_compression = target != 0;
  std::vector<ZT_Logical_Point> pts(1000);
  for (int64_t done = 0, line = 0; done < total; done += 1000, ++line) {
    for (int i = 0; i < 1000; ++i)
      pts[i] = {static_cast<int32_t>(line * 7 + i * 3), static_cast<int32_t>((i * 37) % 5000)};
    ZT_Polyline polyline(1000, pts.data(), false);
    polyline.write(file);
  }
  file.close();
  return sink.bytes;
}

// Reads a stream object by object to its end marker; false when it ends otherwise.
bool read_stream(const std::string& stream) {
  Sink reader;
  reader.source = &stream;
  ZT_File file;
  reader.attach(file);
  file.set_file_mode(1);
  file.open();
  ZT_Result r;
  while ((r = file.handle_next_object()) == ZT_Result::Ok) {
  }
  file.close();
  return r == ZT_Result::End_Of_Stream;
}

long peak_kilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_WritePolylinePointsBinary(benchmark::State& state) {
  const int64_t points = state.range(0);
  size_t bytes = 0;
  for (auto _ : state) {
    Sink sink;
    bytes = write_polylines(sink, points);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(points) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
  state.counters["peak_kB"] = static_cast<double>(peak_kilobytes());
}
BENCHMARK(BM_WritePolylinePointsBinary)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

void BM_ReadPolylineStreamBinary(benchmark::State& state) {
  std::string stream;
  Sink writer;
  writer.keep = &stream;
  // About 100 MB of 16-bit polylines.
  write_polylines(writer, state.range(0));
  for (auto _ : state)
    if (!read_stream(stream))
      state.SkipWithError("stream did not read to its end");
  state.SetBytesProcessed(static_cast<int64_t>(stream.size()) * state.iterations());
}
BENCHMARK(BM_ReadPolylineStreamBinary)->Arg(25'000'000)->Unit(benchmark::kMillisecond);

// The uncompressed size of the polyline stream of `points` points.
size_t plain_size(int64_t points) {
  Sink sink;
  return write_polylines(sink, points);
}

// Compressing about 100 MB of polylines with each codec (range 1: the target version).
void BM_CompressPolylineStream(benchmark::State& state) {
  const int64_t points = 25'000'000;
  const size_t plain = plain_size(points);
  size_t packed = 0;
  for (auto _ : state) {
    Sink sink;
    packed = write_polylines(sink, points, static_cast<int32_t>(state.range(0)));
  }
  state.SetBytesProcessed(static_cast<int64_t>(plain) * state.iterations());
  state.counters["ratio"] = static_cast<double>(plain) / static_cast<double>(packed);
}
BENCHMARK(BM_CompressPolylineStream)->Arg(601)->Arg(38)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DecompressPolylineStream(benchmark::State& state) {
  const int64_t points = 25'000'000;
  const size_t plain = plain_size(points);
  std::string stream;
  Sink writer;
  writer.keep = &stream;
  write_polylines(writer, points, static_cast<int32_t>(state.range(0)));
  for (auto _ : state)
    if (!read_stream(stream))
      state.SkipWithError("stream did not read to its end");
  state.SetBytesProcessed(static_cast<int64_t>(plain) * state.iterations());
}
BENCHMARK(BM_DecompressPolylineStream)->Arg(601)->Arg(38)->Unit(benchmark::kMillisecond)->Iterations(1);

// Plain zlib at the same level (7) on the same uncompressed bytes, for comparison.
void BM_PlainZlibOnTheSameBytes(benchmark::State& state) {
  std::string stream;
  Sink writer;
  writer.keep = &stream;
  write_polylines(writer, 25'000'000);
  std::vector<Bytef> out(compressBound(stream.size()));
  uLongf packed = 0;
  for (auto _ : state) {
    packed = out.size();
    compress2(out.data(), &packed, reinterpret_cast<const Bytef*>(stream.data()), stream.size(), 7);
  }
  state.SetBytesProcessed(static_cast<int64_t>(stream.size()) * state.iterations());
  state.counters["ratio"] = static_cast<double>(stream.size()) / static_cast<double>(packed);
  std::vector<Bytef> back(stream.size());
  uLongf size = back.size();
  const auto start = std::chrono::steady_clock::now();
  uncompress(back.data(), &size, out.data(), packed);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["inflate_MB/s"] = static_cast<double>(stream.size()) / 1e6 / seconds;
}
BENCHMARK(BM_PlainZlibOnTheSameBytes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
