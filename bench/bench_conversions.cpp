// Times the numeric text conversions against the runtime's own, on the texts
// and amounts the calculator really meets, and prints medians and ratios.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/median.h"
#include "numtext/extended.h"
#include "numtext/numtext.h"

namespace {

// Fifteen repeats give an odd count, so the median is the 8th smallest time and never an average
// of two.
constexpr int kRepeats = 15;
constexpr int kPassesPerRepeat = 20000;

// Results are folded into this, so no conversion can be optimised away.
volatile double gSink;

// Median over kRepeats of the time per item of `pass`, in nanoseconds.
template <class Pass>
double medianNanoseconds(Pass pass, size_t items) {
    std::vector<double> times;
    for (int r = 0; r < kRepeats; ++r) {
        double sum = 0;
        const auto start = std::chrono::steady_clock::now();
        // Each pass returns a sum of its results, and those sums are kept so that the work they
        // come from has to be done.
        for (int p = 0; p < kPassesPerRepeat; ++p) sum += pass();
        const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
        // Reading and writing the volatile sink forces `sum` to exist, so the compiler cannot drop
        // the timed passes.
        gSink = gSink + sum;
        // Per-item time: with 18 texts, the elapsed time of one repeat is divided by 20000 × 18 =
        // 360,000 conversions.
        times.push_back(elapsed.count() / (double(kPassesPerRepeat) * items));
    }
    return median(times);
}

void report(const char* name, double ns, const char* baseline, double baselineNs) {
    std::printf("%-22s %7.1f ns", name, ns);
    // The baseline's own row passes nullptr, so it prints no ratio and its 0 is never divided by.
    if (baseline != nullptr) std::printf("   %.2f x the time of %s", ns / baselineNs, baseline);
    std::printf("\n");
}

}  // namespace

int main() {
    ext::resetFloatingPointUnit();

    const std::vector<std::string> texts = {"8000",   "0.16",  "3000.50", "0.005", "12345.67", "0.08",
                                            "0.02",   "25000", "0.0045",  "0.105", "31884",    "5975.5",
                                            "0.0075", "0.12",  "  6000",  "0.007", "18000.00", "0.015"};
    // Turns a one-text converter into a pass over every text that returns their sum; `texts` is
    // captured by reference and the converter by value.
    const auto textPass = [&](auto convert) {
        return [&texts, convert] {
            double sum = 0;
            for (const std::string& t : texts) sum += convert(t);
            return sum;
        };
    };
    const double ours = medianNanoseconds(textPass([](const std::string& t) { return textToNumber(t); }), texts.size());
    const double strtodNs =
        medianNanoseconds(textPass([](const std::string& t) { return std::strtod(t.c_str(), nullptr); }), texts.size());
    const double fromChars = medianNanoseconds(textPass([](const std::string& t) {
                                                   // std::from_chars accepts no leading whitespace, so
                                                   // the start is moved past the spaces of texts such
                                                   // as "  6000".
                                                   const char* begin = t.data() + t.find_first_not_of(' ');
                                                   double value = 0;
                                                   // A failed conversion leaves `value` unchanged, so
                                                   // it counts as 0 in the sum.
                                                   std::from_chars(begin, t.data() + t.size(), value);
                                                   return value;
                                               }),
                                               texts.size());
    std::printf("text to number, %zu configuration texts, median of %d runs:\n", texts.size(), kRepeats);
    report("textToNumber", ours, "strtod", strtodNs);
    report("strtod", strtodNs, nullptr, 0);
    report("std::from_chars", fromChars, "strtod", strtodNs);

    // Rounded contributions of ordinary bases and rates, and their running subtotals.
    std::vector<double> amounts;
    double subtotal = 0;
    // 6 bases × 6 rates, two entries each, give 72 amounts.
    for (double base : {3000.0, 4250.5, 8000.0, 12345.67, 25000.0, 31884.0}) {
        for (double rate : {0.16, 0.08, 0.02, 0.005, 0.0045, 0.105}) {
            // Each amount is rounded to 2 places, and the running subtotal after it is stored as
            // well, so the list mixes short figures with longer sums.
            amounts.push_back(roundToPlaces(ext::mul(base, rate), 2));
            subtotal = ext::add(subtotal, amounts.back());
            amounts.push_back(subtotal);
        }
    }
    const double toText = medianNanoseconds(
        [&] {
            size_t length = 0;
            // The summed text lengths are returned so that every conversion's result is used.
            for (double a : amounts) length += numberToText(a).size();
            return double(length);
        },
        amounts.size());
    const double printfNs = medianNanoseconds(
        [&] {
            size_t length = 0;
            char text[32];
            // "%.17g" gives enough significant digits to round-trip any double, and snprintf
            // returns the length it writes, which fits in 32 bytes here.
            for (double a : amounts) length += std::snprintf(text, sizeof text, "%.17g", a);
            return double(length);
        },
        amounts.size());
    std::printf("number to text, %zu amounts, median of %d runs:\n", amounts.size(), kRepeats);
    report("numberToText", toText, "snprintf %.17g", printfNs);
    report("snprintf %.17g", printfNs, nullptr, 0);
    return 0;
}
