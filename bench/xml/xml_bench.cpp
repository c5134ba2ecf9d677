// Parses a generated 1 MiB configuration-like document into a tree with our reader and, in the
// same run, with libxml2; prints the ratio of the two times (target: at most 2).
#include "xml.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr size_t kDocumentSize = 1 << 20;  // 1 MiB
constexpr int kRatioRounds = 30;           // alternating parses of each reader for the printed ratio

std::string MakeDocument()
{
    std::string doc = "<?xml version=\"1.0\"?>\n<config version=\"3\">\n";
    for (int i = 0; doc.size() < kDocumentSize - 200; ++i) {
        doc += "  <group id=\"" + std::to_string(i) + "\" name=\"Group number " + std::to_string(i) +
               "\" patience=\"" + std::to_string(1000 + i % 700) + "\">\n";
        doc += "    <colour value=\"" + std::to_string(i % 5) + "\"/>\n";
        doc += "    <text>Customers of kind " + std::to_string(i) + " wait &amp; order food</text>\n";
        doc += "  </group>\n";
    }
    doc += "</config>\n";
    return doc;
}

const std::string& Document()
{
    static const std::string doc = MakeDocument();
    return doc;
}

void ParseOurs(const std::string& doc)
{
    TXmlNode root;
    root.ParseString(doc.c_str());
    benchmark::DoNotOptimize(root.ChildCount());
}

void ParseLibxml2(const std::string& doc)
{
    xmlDocPtr parsed = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), "bench.xml", nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(parsed);
    xmlFreeDoc(parsed);
}

void BM_XmlOurs(benchmark::State& state)
{
    for (auto _ : state)
        ParseOurs(Document());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Document().size()));
}
BENCHMARK(BM_XmlOurs)->Unit(benchmark::kMillisecond);

void BM_XmlLibxml2(benchmark::State& state)
{
    for (auto _ : state)
        ParseLibxml2(Document());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Document().size()));
}
BENCHMARK(BM_XmlLibxml2)->Unit(benchmark::kMillisecond);

template <typename Parse>
double Seconds(Parse parse)
{
    const auto start = std::chrono::steady_clock::now();
    parse(Document());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

} // namespace

int main(int argc, char** argv)
{
    xmlInitParser();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Rounds alternate the two readers and keep each one's best time, so that load from other
    // processes falls on both alike.
    double ours = 1e30;
    double theirs = 1e30;
    for (int round = 0; round < kRatioRounds; ++round) {
        ours = std::min(ours, Seconds(ParseOurs));
        theirs = std::min(theirs, Seconds(ParseLibxml2));
    }
    std::printf("xml: ours %.2f ms, libxml2 %.2f ms, ratio %.2f (target <= 2.00)\n", ours * 1e3, theirs * 1e3,
                ours / theirs);
    benchmark::Shutdown();
    xmlCleanupParser();
    return 0;
}
