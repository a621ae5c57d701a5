/*
 * Records for each of the 256 vectors which program's table entry it leads to. publish sets the
 * record, and lookup turns it into the viewer's own entry or a SimulatedRemote that runs the
 * handler on the owner's machine. Records and remotes share the owner's Presence, so leave
 * disables them together by clearing it.
 */
#include "pc/SimulatedPrograms.h"

#include "pc/Machine.h"

namespace pc {

namespace {

// Another simulated program's table entry n, reached by switching to its machine.
class SimulatedRemote : public RemoteHandler {
public:
    SimulatedRemote(std::shared_ptr<SimulatedPrograms::Presence> owner, uint8_t n)
        : owner_(std::move(owner)), n_(n) {}

    bool call(Registers& regs, std::span<const uint8_t> data,
              std::span<uint8_t> answer) const override {
        if (!owner_->machine) {
            return false;
        }
        MachineScope scope(*owner_->machine);
        // The owner's entry is fetched at call time, so remotes handed out earlier follow later
        // changes to it.
        return owner_->machine->ownVector(n_).call(regs, data, answer);
    }
    bool read(uint16_t offset, std::span<uint8_t> out) const override {
        if (!owner_->machine) {
            return false;
        }
        owner_->machine->ownVector(n_).read(offset, out);
        return true;
    }
    std::string name() const override {
        // Built from the shared Presence and the entry number, so remotes from separate lookups of
        // one entry have equal names.
        return std::to_string(reinterpret_cast<uintptr_t>(owner_.get())) + ":" + std::to_string(n_);
    }

    const std::shared_ptr<SimulatedPrograms::Presence>& owner() const { return owner_; }
    uint8_t vector() const { return n_; }

private:
    std::shared_ptr<SimulatedPrograms::Presence> owner_;
    uint8_t n_;
};

} // namespace

SimulatedPrograms::~SimulatedPrograms() = default;

void SimulatedPrograms::install(const std::string& path, Program program) {
    installed_[path] = program;
}

SimulatedPrograms::Program SimulatedPrograms::find(const std::string& path) const {
    const auto found = installed_.find(path);
    return found == installed_.end() ? nullptr : found->second;
}

void SimulatedPrograms::keepResident(std::unique_ptr<Machine> machine) {
    residents_.push_back(std::move(machine));
}

std::shared_ptr<SimulatedPrograms::Presence> SimulatedPrograms::presenceOf(Machine& machine) {
    auto& p = presences_[&machine];
    if (!p) {
        p = std::make_shared<Presence>(Presence{&machine});
    }
    return p;
}

void SimulatedPrograms::publish(Machine& owner, uint8_t n, const Vector& vector) {
    if (vector.isLocal()) {
        owners_[n] = {presenceOf(owner), n};
        return;
    }
    // Setting a vector back to another program's entry gives that program the vector again.
    auto remote = std::dynamic_pointer_cast<const SimulatedRemote>(vector.remote());
    // The remote's own target is recorded, not the publisher, so restoring a saved vector adds no
    // hop. A null vector, or a remote of another kind, leaves n without an owner.
    owners_[n] = remote ? Owner{remote->owner(), remote->vector()} : Owner{};
}

Vector SimulatedPrograms::lookup(Machine& viewer, uint8_t n) {
    const Owner& o = owners_[n];
    if (!o.presence || !o.presence->machine) {
        return {};
    }
    // Being the owner is not enough: if another program published this viewer's entry 60h under
    // 61h, a lookup of 61h must reach entry 60h, so it gets a remote to its own machine.
    if (o.presence->machine == &viewer && o.vector == n) {
        return viewer.ownVector(n);
    }
    return Vector(std::make_shared<SimulatedRemote>(o.presence, o.vector));
}

void SimulatedPrograms::leave(Machine& machine) {
    auto p = presences_.find(&machine);
    if (p == presences_.end()) {
        return;
    }
    // Erasing the map entry alone would not reach the remotes that still hold the Presence. The
    // erase is needed too, so that a later machine at the same address gets a fresh one.
    p->second->machine = nullptr;
    presences_.erase(p);
}

} // namespace pc
