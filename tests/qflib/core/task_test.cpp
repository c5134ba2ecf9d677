/*
 * Drives tasks, task lists and clocks on a fake platform time, so time passes only where a test
 * changes gNow. The fixture resets gNow and installs FakeTime before a test builds its clocks and
 * tasks, which take their readings from it. TStepTask stands for timed work and counts its steps,
 * while TProbeTask counts its destruction, which shows who deletes a task and when. A list owns
 * what is added to it: it deletes a task whose Run returns false, and Clear deletes the rest, but
 * a removed task belongs to the caller again.
 */
#include "task.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

int32_t gNow = 0;
int32_t FakeTime() { return gNow; }

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gNow = 1000;
        SetPlatformTimeSource(FakeTime);
    }
    // The source is global, so it must not stay in place for tests outside this fixture.
    void TearDown() override { SetPlatformTimeSource(nullptr); }
};

// A timed task whose step is given by the test; counts its steps.
class TStepTask : public TTimedTask {
public:
    explicit TStepTask(TClock* clock = nullptr, std::function<bool(TStepTask&)> step = {})
        : TTimedTask(clock), mStep(std::move(step)) {}
    bool Step() override
    {
        // Counted before the call, because the step may delete this task and no member may be
        // touched after that.
        ++mSteps;
        return mStep ? mStep(*this) : true;
    }
    int mSteps = 0;
    std::function<bool(TStepTask&)> mStep;
};

// A plain task that records its destruction.
class TProbeTask : public TTask {
public:
    TProbeTask(int* destroyed, std::function<bool()> run) : mDestroyed(destroyed), mRun(std::move(run)) {}
    ~TProbeTask() override { ++*mDestroyed; }
    bool Run() override { return mRun(); }
    // Not owned. The counter must outlive the task, including one that a list deletes when the
    // list itself goes away.
    int* mDestroyed;
    std::function<bool()> mRun;
};

TEST_F(TaskTest, NewTaskIsDueAtOnceAndStaysDue)
{
    TTaskList list;
    auto* task = new TStepTask();
    list.Add(task);
    EXPECT_EQ(task->GetTimePastDue(), 0);
    list.RunTasks(0);
    list.RunTasks(1);
    EXPECT_EQ(task->mSteps, 2);
    EXPECT_EQ(list.Count(), 1);

    // A one-shot schedule whose step does not reschedule stays due afterwards.
    task->Schedule(20, false, false, false);
    list.RunTasks(0);
    EXPECT_EQ(task->mSteps, 2);
    gNow += 20;
    list.RunTasks(0);
    list.RunTasks(0);
    // The due time stays at 1020 because the step sets no new one, so both passes at 1020 run the
    // task and add two steps to the earlier two.
    EXPECT_EQ(task->mSteps, 4);
}

TEST_F(TaskTest, CatchUpRunsAsManyStepsAsTheDelayRequires)
{
    TStepTask task;
    task.Schedule(16, true, false, true);  // due at 1016
    gNow = 1016 + 100;
    ASSERT_TRUE(task.IsReady(0));
    EXPECT_TRUE(task.Run());
    // At 1116 the steps due at 1016, 1032, 1048, 1064, 1080, 1096 and 1112 are made up in one run,
    // and the next falls at 1128.
    EXPECT_EQ(task.mSteps, 7);
    EXPECT_EQ(task.GetNext(), 1016 + 112);

    // Without catch up one step per run, and from now counts from the run.
    TStepTask plain;
    plain.Schedule(16, true, true, false);
    gNow += 500;
    plain.Run();
    EXPECT_EQ(plain.mSteps, 1);
    // The run happens at 1616, long after the due time of 1132, yet makes one step and sets the
    // next to 1632.
    EXPECT_EQ(plain.GetNext(), gNow + 16);
}

TEST_F(TaskTest, ZeroPeriodNeverCatchesUpForever)
{
    TStepTask task;
    // With a period of 0 a step never moves the due time past the present, so catching up has to
    // stop after one step.
    task.Schedule(0, false, false, true);
    gNow += 1000;
    EXPECT_TRUE(task.Run());
    EXPECT_EQ(task.mSteps, 1);
}

// What a loop that sleeps between passes learns of a task: how long until it wants to run.
TEST_F(TaskTest, TimeUntilDueTellsASleepingLoopWhenToPassAgain)
{
    // A step that schedules itself with no delay is due again as soon as it has run. It is
    // reported as kNoDueTime rather than 0, since a loop that slept for 0 would spin.
    const auto waitZero = [](TStepTask& t) {
        t.Schedule(0, false, false, false);
        return true;
    };
    // Scheduled, then run once the clock moved on.
    const auto runAfter = [](TStepTask& t, int32_t delay, bool repeat, bool fromNow, int32_t advance) {
        // The order of the arguments is delay, repeat, count from now, catch up. For a period of
        // 16 that does not count from now, an advance of 100 runs the task at 1100 and moves its
        // due time from 1016 to 1032, which is still past, so the time until due is 0.
        t.Schedule(delay, repeat, fromNow, false);
        gNow += advance;
        t.Run();
    };
    // Due 10 ms on from now on a running clock.
    const auto onClock = [](TStepTask& t, TClock& c) {
        c.Start();
        t.SetClock(&c);
        t.Schedule(10, false, true, false);
    };
    struct Case {
        const char* name;
        std::function<void(TStepTask&, TClock&)> setUp;
        int32_t expected;
    };
    const Case cases[] = {
        {"new: due at once", [](TStepTask&, TClock&) {}, 0},
        {"scheduled ahead", [](TStepTask& t, TClock&) { t.Schedule(20, false, true, false); gNow += 5; }, 15},
        {"past due, not run yet", [](TStepTask& t, TClock&) { t.Schedule(20, false, true, false); gNow += 30; }, 0},
        {"unscheduled", [](TStepTask& t, TClock&) { t.Unschedule(); }, kNoDueTime},
        {"a step that waits 0 polls", [&](TStepTask& t, TClock&) { t.mStep = waitZero; t.Run(); }, kNoDueTime},
        {"a one-shot left due polls", [&](TStepTask& t, TClock&) { runAfter(t, 10, false, true, 10); }, kNoDueTime},
        {"a schedule ends polling",
         [&](TStepTask& t, TClock&) {
             t.mStep = waitZero;
             t.Run();
             // A new schedule replaces the polling state, so the wait is the 7 ms asked for.
             t.Schedule(7, false, true, false);
         },
         7},
        {"a period run on time waits for its next", [&](TStepTask& t, TClock&) { runAfter(t, 16, true, true, 16); },
         16},
        {"a period that fell behind is due", [&](TStepTask& t, TClock&) { runAfter(t, 16, true, false, 100); }, 0},
        {"on a running clock",
         [&](TStepTask& t, TClock& c) {
             onClock(t, c);
             // The clock reads 4 and the task is due at 10, which leaves 6.
             gNow += 4;
         },
         6},
        {"held by a stopped clock",
         [&](TStepTask& t, TClock& c) {
             onClock(t, c);
             c.Stop();
             // The clock stays at 0 however far the platform time moves, so the due time of 10 is
             // not getting nearer and there is nothing to wait for.
             gNow += 50;
         },
         kNoDueTime},
        {"due before its clock stopped",
         [&](TStepTask& t, TClock& c) {
             onClock(t, c);
             gNow += 10;
             // The clock stops at 10, exactly the due time, so the task is still owed its run.
             c.Stop();
         },
         0},
    };
    for (const Case& c : cases) {
        // The cases move the time, so each one starts again from 1000. The clock is declared
        // before the task that may point to it, and so is destroyed after it.
        gNow = 1000;
        TClock clock;
        TStepTask task;
        c.setUp(task, clock);
        EXPECT_EQ(task.GetTimeUntilDue(), c.expected) << c.name;
    }
}

TEST_F(TaskTest, AListIsDueWithItsSoonestTimedTask)
{
    int destroyed = 0;  // outlives the list, whose tasks count into it
    TTaskList list;
    EXPECT_EQ(list.GetTimeUntilDue(), kNoDueTime);
    list.Add(new TProbeTask(&destroyed, [] { return true; }));  // runs on every pass: owed no pass
    EXPECT_EQ(list.GetTimeUntilDue(), kNoDueTime);
    for (int32_t delay : {30, 12, 40}) {
        auto* task = new TStepTask();
        task->Schedule(delay, false, true, false);
        list.Add(task);
    }
    EXPECT_EQ(list.GetTimeUntilDue(), 12);
    gNow += 12;
    EXPECT_EQ(list.GetTimeUntilDue(), 0);
}

TEST_F(TaskTest, UnscheduledIsAFlagNotATime)
{
    TStepTask task;
    task.Unschedule();
    EXPECT_FALSE(task.IsReady(0));
    // Here -1 only says that there is no due time, so callers must tell the two apart with
    // IsScheduled.
    EXPECT_EQ(task.GetTimePastDue(), -1);
    EXPECT_FALSE(task.IsScheduled());

    // A real due time of -1 stays schedulable and due.
    gNow = -1;
    TStepTask atMinusOne;
    EXPECT_TRUE(atMinusOne.IsScheduled());
    EXPECT_TRUE(atMinusOne.IsReady(0));

    // Scheduling an unscheduled task counts from now.
    gNow = 5000;
    task.Schedule(10, false, false, false);
    EXPECT_EQ(task.GetNext(), 5010);
}

TEST_F(TaskTest, SetClockKeepsTheTimePastDue)
{
    TClock from;
    TClock to;
    gNow = 0;
    from.Start();
    gNow = 950;
    to.Start();
    gNow = 1000;  // "from" reads 1000, "to" reads 50
    TStepTask task(&from);
    // A negative delay puts the due time in the past: 1000 - 100 is 900.
    task.Schedule(-100, false, true, false);
    ASSERT_EQ(task.GetNext(), 900);
    task.SetClock(&to);
    // Being 100 ms late is carried over to the new clock, which reads 50, so the due time becomes
    // 50 - 100. Going back to the platform time of 1000 gives 900 again.
    EXPECT_EQ(task.GetNext(), -50);
    EXPECT_EQ(task.GetTimePastDue(), 100);
    EXPECT_EQ(task.GetClock(), &to);
    task.SetClock(nullptr);
    EXPECT_EQ(task.GetNext(), 900);
}

TEST_F(TaskTest, ClockStopsResumesAndResets)
{
    TClock clock;
    EXPECT_TRUE(clock.IsStopped());
    EXPECT_EQ(clock.GetTime(), 0);
    gNow = 10000;
    clock.Start();
    gNow += 1500;
    clock.Stop();
    EXPECT_EQ(clock.GetTime(), 1500);
    gNow += 2000;
    EXPECT_EQ(clock.GetTime(), 1500);
    clock.Start();
    // The 2000 ms that passed while the clock was stopped are not counted.
    EXPECT_EQ(clock.GetTime(), 1500);
    clock.Start();  // no effect while running
    gNow += 10;
    EXPECT_EQ(clock.GetTime(), 1510);

    // Reset also stops the clock, which is why the next 700 ms leave it at 0 until Start.
    clock.Reset();
    EXPECT_EQ(clock.GetTime(), 0);
    gNow += 700;
    EXPECT_EQ(clock.GetTime(), 0);
    clock.Start();
    EXPECT_EQ(clock.GetTime(), 0);
    gNow += 5;
    EXPECT_EQ(clock.GetTime(), 5);

    // Tasks on a stopped clock freeze.
    TStepTask task(&clock);
    task.Schedule(10, false, false, false);
    clock.Stop();
    gNow += 100;
    EXPECT_FALSE(task.IsReady(0));
}

TEST_F(TaskTest, ClockAcrossTheWrapOfThePlatformTime)
{
    TClock clock;
    gNow = INT32_MAX - 5;
    clock.Start();
    // From INT32_MAX - 5 it is 5 ms to the maximum, 1 more to INT32_MIN and 4 beyond that. Elapsed
    // time therefore has to come from a wrapping difference, not from comparing the two readings.
    gNow = INT32_MIN + 4;  // 10 ms later, wrapped
    EXPECT_EQ(clock.GetTime(), 10);
    TStepTask task;
    task.Schedule(3, false, true, false);
    gNow += 3;
    EXPECT_TRUE(task.IsReady(0));
}

TEST_F(TaskTest, FinishedTasksAreDeletedAndAddedTasksRunInTheSamePass)
{
    int destroyed = 0;
    std::vector<int> order;
    TTaskList list;
    list.Add(new TProbeTask(&destroyed, [&] {
        order.push_back(1);
        // Added to the end of the list in the middle of a pass, so it runs after the second task
        // but before the pass is over.
        list.Add(new TProbeTask(&destroyed, [&] { order.push_back(3); return false; }));
        return false;
    }));
    list.Add(new TProbeTask(&destroyed, [&] { order.push_back(2); return true; }));
    list.RunTasks(0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // The first and third tasks returned false and are gone, while the second returned true and
    // stays.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(list.Count(), 1);
    list.Clear();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(TaskTest, RemovingOrDeletingAnyTaskDuringAPassIsSafe)
{
    int destroyed = 0;
    TTaskList list;
    // The first task's function holds these by reference, so they may be filled in after it is
    // built but before the list runs.
    TTask* second = nullptr;
    TTask* third = nullptr;
    TTask* kept = nullptr;
    int runs = 0;
    // The first task deletes the next one and removes the one after it.
    list.Add(new TProbeTask(&destroyed, [&] {
        ++runs;
        delete second;
        EXPECT_TRUE(list.Remove(third));
        return true;
    }));
    second = new TProbeTask(&destroyed, [&] { ADD_FAILURE() << "deleted task ran"; return true; });
    list.Add(second);
    third = new TProbeTask(&destroyed, [&] { ADD_FAILURE() << "removed task ran"; return true; });
    list.Add(third);
    kept = new TProbeTask(&destroyed, [&] { ++runs; return true; });
    list.Add(kept);
    list.RunTasks(0);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(destroyed, 1);
    // The first task and the kept one remain. The deleted task left the list by itself.
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(third->GetList(), nullptr);
    EXPECT_FALSE(list.Remove(third));
    // Remove handed the task back without deleting it, so the test has to.
    delete third;
    EXPECT_EQ(destroyed, 2);
}

TEST_F(TaskTest, ATaskMayDeleteItselfOrClearItsListWhileRunning)
{
    TTaskList list;
    auto* self = new TStepTask(nullptr, [](TStepTask& me) {
        delete &me;
        return true;
    });
    self->Schedule(16, true, false, true);
    list.Add(self);
    // Due at 1016 with a period of 16, the task is 62 steps behind at 2000. The run must notice
    // the deletion after the first step and touch the task no more.
    gNow += 1000;  // would catch up many steps
    list.RunTasks(0);
    EXPECT_EQ(list.Count(), 0);

    int destroyed = 0;
    list.Add(new TProbeTask(&destroyed, [&] { list.Clear(); return false; }));
    list.Add(new TProbeTask(&destroyed, [&] { ADD_FAILURE() << "cleared task ran"; return true; }));
    list.RunTasks(0);
    // The first task is destroyed once, although it is cleared from its list and also returns
    // false.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(TaskTest, AddingToAnotherListMovesTheTask)
{
    int destroyed = 0;
    TTaskList first;
    TTaskList second;
    auto* task = new TProbeTask(&destroyed, [] { return true; });
    first.Add(task);
    second.Add(task);
    // A task belongs to one list at a time. If the first list kept it too, both would delete it.
    EXPECT_EQ(first.Count(), 0);
    EXPECT_EQ(second.Count(), 1);
    EXPECT_EQ(task->GetList(), &second);
}

} // namespace
