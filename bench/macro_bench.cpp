// The macro language's speed: a loop of a million turns against python3
// (a child that times its own loop) and an embedded Lua, the same loop
// with an IF/ELSE and a GOSUB in a program of 4,000 lines and of 20, and
// 300 strings reassigned again and again (the time must grow linearly).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "macro/headlesshost.h"
#include "macro/runner.h"
#include "platform/window/messages.h"

#ifdef HALV_BENCH_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace {

constexpr int kTurns = 1000000;

std::string LoopProgram(int turns) {
  return "S$ = \"\"\nT = 0\nFOR I = 1 TO " + std::to_string(turns) +
         "\n T = T + I * 2 MOD 7\n S$ = LEFT$(S$ + \"A\", 10)\nNEXT I\nMESSAGE T, S$\n";
}

// Loads and runs the program to its end; the seconds it ran.
double RunProgram(const std::string& text, bool prepared, std::string* message = nullptr) {
  platform::MessageLoop loop;
  macro::HeadlessMacroHost host(loop);
  macro::CMacroRunner runner(host);
  runner.SetPreparedLines(prepared);
  if (!runner.LoadProgramText(text, ".")) return 0.0;
  runner.SetState(macro::CMacroRunner::State::kRunning);
  const auto start = std::chrono::steady_clock::now();
  runner.Run();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (message && !host.trace.empty()) *message = host.trace.front();
  return seconds;
}

void BM_MacroLoop(benchmark::State& state) {
  const bool prepared = state.range(0) != 0;
  const std::string program = LoopProgram(kTurns);
  std::string message;
  for (auto _ : state) state.SetIterationTime(RunProgram(program, prepared, &message));
  state.SetLabel(message);
}
BENCHMARK(BM_MacroLoop)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// python3 times its own loop (its start-up is left out).
void BM_Python3Loop(benchmark::State& state) {
  const std::string command =
      "python3 -c \"import time\n"
      "t=0\ns=''\nstart=time.perf_counter()\n"
      "for i in range(1," + std::to_string(kTurns + 1) + "):\n"
      "    t = t + i*2 % 7\n    s = (s+'A')[:10]\n"
      "print(time.perf_counter()-start)\" 2>/dev/null";
  for (auto _ : state) {
    double seconds = 0.0;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
      if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = 0.0;
      ::pclose(pipe);
    }
    if (seconds <= 0.0) {
      state.SkipWithError("python3 did not run");
      return;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_Python3Loop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef HALV_BENCH_LUA
void BM_LuaLoop(benchmark::State& state) {
  const std::string chunk = "local t = 0 local s = '' for i = 1, " + std::to_string(kTurns) +
                            " do t = t + (i * 2) % 7 s = string.sub(s .. 'A', 1, 10) end return t";
  for (auto _ : state) {
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    const auto start = std::chrono::steady_clock::now();
    if (luaL_dostring(lua, chunk.c_str()) != LUA_OK) {
      lua_close(lua);
      state.SkipWithError("lua failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    lua_close(lua);
  }
}
BENCHMARK(BM_LuaLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

// The loop with an IF/ELSE block and a GOSUB, in a program padded to
// `lines` stored lines by assignments after its END.
std::string BranchProgram(int lines) {
  std::string text =
      "T = 0\nFOR I = 1 TO 200000\n IF I MOD 2 = 0 THEN\n  T = T + 1\n ELSE\n  T = T - 1\n END IF\n"
      " GOSUB WORK\nNEXT I\nEND\nWORK:\n T = T + 2\nRETURN\n";
  for (int n = 13; n < lines; ++n) text += "P" + std::to_string(n % 250) + " = " + std::to_string(n) + "\n";
  return text;
}

void BM_MacroBranches(benchmark::State& state) {
  const std::string program = BranchProgram(static_cast<int>(state.range(0)));
  for (auto _ : state) state.SetIterationTime(RunProgram(program, true));
}
BENCHMARK(BM_MacroBranches)->Arg(20)->Arg(4000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// 300 strings (one array, since a program holds at most 300 names), each
// reassigned in turn, `turns` assignments in all.
std::string StringsProgram(int turns) {
  return "DIM S$(300)\nFOR K = 1 TO " + std::to_string(turns / 300) +
         "\n FOR J = 1 TO 300\n  S$(J) = LEFT$(S$(J) + \"XY\", 40)\n NEXT J\nNEXT K\nMESSAGE LEN(S$(300))\n";
}

void BM_MacroStrings(benchmark::State& state) {
  const std::string program = StringsProgram(static_cast<int>(state.range(0)));
  std::string message;
  for (auto _ : state) state.SetIterationTime(RunProgram(program, true, &message));
  state.SetLabel(message);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MacroStrings)->Arg(100000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
