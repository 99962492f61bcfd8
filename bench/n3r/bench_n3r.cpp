// Throughput of the N3R toolkit: writing polylines in binary form (MB/s, points/s, peak
// memory), reading a binary stream of polylines back, and a mixed stream of about 3 million
// objects written and read in every form, compressed beside plain zlib on the same bytes.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/zt_file.h"
#include "core/zt_preset_dictionary.h"
#include "opcodes/zt_all_classes.h"

namespace {

// A benchmark whose stream could not be written or read would measure nothing: it stops at once.
void require(ZT_Result r) {
  if (!r.ok()) {
    std::fprintf(stderr, "benchmark stream failed: result %d\n", static_cast<int>(r.code()));
    std::exit(1);
  }
}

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
    if (s.keep) s.keep->append(static_cast<const char*>(p), static_cast<size_t>(n));
    return ZT_Result::Ok;
  }
  static ZT_Result read(ZT_File& f, int32_t n, int32_t& got, void* p) {
    Sink& s = of(f);
    got = 0;
    if (s.position >= s.source->size()) return ZT_Result::At_End_Of_File;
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
  if (target) file.heuristics().target_version = target;
  require(file.open());
  file.heuristics().allow_compression = target != 0;
  std::vector<ZT_Logical_Point> pts(1000);
  for (int64_t done = 0, line = 0; done < total; done += 1000, ++line) {
    for (int i = 0; i < 1000; ++i)
      pts[i] = {static_cast<int32_t>(line * 7 + i * 3), static_cast<int32_t>((i * 37) % 5000)};
    ZT_Polyline polyline(1000, pts.data(), false);
    require(polyline.write(file));
  }
  require(file.close());
  return sink.bytes;
}

// The bytes of heap in use (glibc's count).
double heap_in_use() {
  return static_cast<double>(mallinfo2().uordblks);
}

// Reads a stream object by object to its end marker; false when it ends otherwise. With
// `growth`, the most heap the reading held beyond what was in use before it (sampled every
// 65,536 objects), in MB.
bool read_stream(const std::string& stream, double* growth = nullptr) {
  const double before = growth ? heap_in_use() : 0;
  Sink reader;
  reader.source = &stream;
  ZT_File file;
  reader.attach(file);
  file.set_file_mode(1);
  require(file.open());
  ZT_Result r;
  double most = 0;
  for (uint32_t n = 1; (r = file.handle_next_object()) == ZT_Result::Ok; ++n)
    if (growth && n % 65536 == 0) most = std::max(most, heap_in_use() - before);
  if (growth) *growth = most / 1e6;
  require(file.close());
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
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(points) * state.iterations(), benchmark::Counter::kIsRate);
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
    if (!read_stream(stream)) state.SkipWithError("stream did not read to its end");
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
    if (!read_stream(stream)) state.SkipWithError("stream did not read to its end");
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

// ---- the mixed stream ----

// Writes `objects` objects of a drawing page: polylines, polygons, ellipses and texts, with a
// colour change every 4 objects, a layer change every 16 (2,000 distinct layers, each used
// again later) and a font change every 64. Binary or text, compressed or not. Without `write`
// every object and attribute is built and set as for writing, but no drawable is written: the
// benchmark's own share of the time.
size_t write_mixed(Sink& sink, int64_t objects, bool binary, bool compress, bool write = true) {
  ZT_File file;
  sink.attach(file);
  file.set_file_mode(2);
  file.heuristics().allow_binary_data = binary;
  require(file.open());
  file.heuristics().allow_compression = compress;
  ZT_Rendition& target = file.target_rendition();
  ZT_String font_names[3];
  require(font_names[0].set_from_ascii(5, "Arial"));
  require(font_names[1].set_from_ascii(7, "Courier"));
  require(font_names[2].set_from_ascii(9, "Helvetica"));
  const char16_t* words[4] = {u"Door", u"Window 2", u"Level 3", u"A"};
  std::vector<ZT_Logical_Point> p(6);
  for (int64_t i = 0; i < objects; ++i) {
    const int32_t x = static_cast<int32_t>((i * 7919) % 2000000),
                  y = static_cast<int32_t>((i * 104729) % 1500000);
    if (i % 16 == 0) {
      const int32_t number = static_cast<int32_t>((i / 16) % 2000);
      std::u16string name = u"Layer " + std::u16string(1, static_cast<char16_t>(u'A' + number % 26));
      target.layer() = ZT_Layer(number, name.c_str(), file);
    }
    if (i % 4 == 0)
      target.color() =
          ZT_Color(zt_bgra(static_cast<uint32_t>(i % 251), static_cast<uint32_t>(i % 127), 40, 255));
    if (i % 64 == 0) {
      ZT_Font font(font_names[(i / 64) % 3]);
      font.height().value = 100 + static_cast<int32_t>(i % 7) * 50;
      target.font() = font;
    }
    switch (i % 4) {
      case 0: {
        for (int k = 0; k < 5; ++k) p[k] = {x + k * 37, y + (k * 53) % 200};
        ZT_Polyline line(5, p.data(), false);
        if (write) require(line.write(file));
        break;
      }
      case 1: {
        p[0] = {x, y}, p[1] = {x + 300, y}, p[2] = {x + 300, y + 200}, p[3] = {x, y + 200};
        ZT_Polygon polygon(4, p.data(), false);
        if (write) require(polygon.write(file));
        break;
      }
      case 2: {
        ZT_Text text;
        text.position = {x, y};
        require(text.string.set_from_unicode(
            static_cast<int32_t>(std::char_traits<char16_t>::length(words[i % 3])), words[i % 3]));
        if (write) require(text.write(file));
        break;
      }
      default: {
        ZT_Outline_Ellipse ellipse({x, y}, 400, 250, 0, 16384 + static_cast<int32_t>(i % 1000));
        if (write) require(ellipse.write(file));
        break;
      }
    }
  }
  require(file.close());
  return sink.bytes;
}

double seconds_of(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Plain zlib on the same bytes as the codec: level 7, window 15, memory level 9, the preset
// dictionary; the whole stream in one deflate and one inflate, as large blocks as zlib takes.
struct Plain_Zlib {
  std::vector<Bytef> packed;
  double deflate_seconds = 0, inflate_seconds = 0;

  explicit Plain_Zlib(const std::string& plain) {
    packed.resize(deflateBound(nullptr, plain.size()) + 1024);
    z_stream z{};
    deflate_seconds = seconds_of([&] {
      deflateInit2(&z, 7, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY);
      deflateSetDictionary(&z, zt_preset_dictionary, zt_zlib_dictionary_size);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
      z.avail_in = static_cast<uInt>(plain.size());
      z.next_out = packed.data();
      z.avail_out = static_cast<uInt>(packed.size());
      deflate(&z, Z_FINISH);
      packed.resize(z.total_out);
      deflateEnd(&z);
    });
    std::vector<Bytef> back(plain.size());
    z_stream u{};
    inflate_seconds = seconds_of([&] {
      inflateInit(&u);
      u.next_in = packed.data();
      u.avail_in = static_cast<uInt>(packed.size());
      u.next_out = back.data();
      u.avail_out = static_cast<uInt>(back.size());
      if (inflate(&u, Z_FINISH) == Z_NEED_DICT) {
        inflateSetDictionary(&u, zt_preset_dictionary, zt_zlib_dictionary_size);
        inflate(&u, Z_FINISH);
      }
      inflateEnd(&u);
    });
  }
};

// Everything in one run, so the ratios compare speeds measured side by side. MB are of the
// binary stream's uncompressed bytes (the text stream's own bytes for the text read);
// read_heap_MB is the most heap a binary read holds, which stays flat with the stream's length.
void BM_MixedStream(benchmark::State& state) {
  const int64_t objects = state.range(0);
  for (auto _ : state) {
    Sink counter;
    const double write_s = seconds_of([&] { write_mixed(counter, objects, true, false); });
    const double write_peak_mb = static_cast<double>(peak_kilobytes()) / 1024.0;
    Sink unused;
    const double build_s = seconds_of([&] { write_mixed(unused, objects, true, false, false); });
    std::string binary, text, packed;
    Sink keep_binary, keep_text, keep_packed;
    keep_binary.keep = &binary, keep_text.keep = &text, keep_packed.keep = &packed;
    write_mixed(keep_binary, objects, true, false);
    write_mixed(keep_text, objects, false, false);
    Sink packed_counter;
    const double zwrite_s = seconds_of([&] { write_mixed(packed_counter, objects, true, true); });
    write_mixed(keep_packed, objects, true, true);
    bool ok = true;
    const double read_s = seconds_of([&] { ok &= read_stream(binary); });
    double read_growth_mb = 0;
    ok &= read_stream(binary, &read_growth_mb);
    const double text_s = seconds_of([&] { ok &= read_stream(text); });
    const double zread_s = seconds_of([&] { ok &= read_stream(packed); });
    if (!ok) state.SkipWithError("a stream did not read to its end");
    const Plain_Zlib zlib(binary);
    const double mb = static_cast<double>(binary.size()) / 1e6;
    state.counters["binary_MB"] = mb;
    state.counters["write_MB/s"] = mb / write_s;
    // The benchmark's own building of objects and attributes, and the write without it.
    state.counters["build_s"] = build_s;
    state.counters["write_alone_MB/s"] = mb / (write_s - build_s);
    state.counters["read_MB/s"] = mb / read_s;
    state.counters["text_read_MB/s"] = static_cast<double>(text.size()) / 1e6 / text_s;
    state.counters["zwrite_MB/s"] = mb / zwrite_s;
    state.counters["deflate_MB/s"] = mb / zlib.deflate_seconds;
    state.counters["zwrite_time/deflate"] = zwrite_s / zlib.deflate_seconds;
    state.counters["zread_MB/s"] = mb / zread_s;
    state.counters["inflate_MB/s"] = mb / zlib.inflate_seconds;
    state.counters["zread/inflate"] = zlib.inflate_seconds / zread_s;
    state.counters["write_peak_MB"] = write_peak_mb;
    state.counters["read_heap_MB"] = read_growth_mb;
  }
}
BENCHMARK(BM_MixedStream)->Arg(3'000'000)->Unit(benchmark::kSecond)->Iterations(1);

// One phase of the mixed stream at a time, for profiling (range 1: 0 binary write, 1 binary
// read, 2 text read, 3 compressed write, 4 compressed read, 5 the objects built but not written).
void BM_MixedPhase(benchmark::State& state) {
  const int64_t objects = state.range(0);
  const int64_t phase = state.range(1);
  std::string stream;
  Sink keep;
  keep.keep = &stream;
  if (phase == 1 || phase == 2 || phase == 4) write_mixed(keep, objects, phase != 2, phase == 4);
  for (auto _ : state) {
    if (phase == 0 || phase == 3 || phase == 5) {
      Sink counter;
      write_mixed(counter, objects, true, phase == 3, phase != 5);
    } else if (!read_stream(stream)) {
      state.SkipWithError("stream did not read to its end");
    }
  }
}
BENCHMARK(BM_MixedPhase)
    ->ArgsProduct({{1'000'000}, {0, 1, 2, 3, 4, 5}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
