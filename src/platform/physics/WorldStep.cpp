/*
 * Runs one fixed physics step and keeps Bullet's bodies and the scene's transforms in agreement.
 * Step wraps StepOnce with optional CPU timing. StepOnce first pulls in what scripts changed:
 * SyncBodies and SyncStatics compare transform versions and queue rebuilds, and Flush carries
 * those out, so it has to follow them. Cross drag and spin caps come next, then Bullet's own step,
 * and WriteBack puts the new poses into the transforms. SyncTransforms does the pulling in alone,
 * outside a step.
 */
#include <time.h>

#include <cstdlib>

#include "platform/core/LogFormat.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldInternals.h"

namespace sl::physics {

// Stepping: one fixed step, from the transforms scripts moved to the poses written back.

void PhysicsWorld::Flush() {
    if (dirtyColliders_.empty() && dirtyBodies_.empty() && dirtyJoints_.empty() && graveyard_.empty()) return;
    std::vector<ColliderRec*> cs = std::move(dirtyColliders_);
    dirtyColliders_.clear();
    for (ColliderRec* r : cs) {
        r->dirty = false;
        if (r->body)
            Queue(*r->body);
        else
            BuildStandalone(*r);
    }
    // Taken only after the colliders, since a collider that has a body just queues that body; its
    // rebuild then happens in this same flush.
    std::vector<BodyRec*> bs = std::move(dirtyBodies_);
    dirtyBodies_.clear();
    for (BodyRec* b : bs) {
        b->dirty = false;
        RebuildBody(*b);
    }
    FlushJoints();
    graveyard_.clear();
}

// With stepping false a pending move target is left waiting, so that a real step uses it up and
// not a mere sync.
void PhysicsWorld::SyncBodies(bool stepping) {
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        Transform* t = b.rb->transform();
        int layer = b.rb->gameObject()->layer();
        if (layer != b.info.layer) {
            b.info.layer = layer;
            if (b.inWorld) RefreshProxy(b.body.get());
        }
        // WriteBack stores the version it leaves behind, so a difference here means the transform
        // was touched after that record.
        if (t->version() != b.version) TeleportFromTransform(b);
        // A collider moved or scaled against its body changes the body's shape.
        // Whether the collider's transform changed since it was seen; a new scale rebuilds the shape.
        auto moved = [&](ColliderRec* r) {
            Transform* ct = r->collider->transform();
            if (ct->version() == r->version) return false;
            // Storing the version uses the change up, so it is acted on once, even when the answer
            // is false.
            r->version = ct->version();
            if (SameScale(ct->lossyScale(), r->builtScale)) return true;
            r->shapeDirty = true;
            Queue(b);
            return false;
        };
        // The collider's pose in its body, as the body's shape holds it.
        auto localPose = [&](ColliderRec* r) {
            // Taken relative to the object's origin first; the body's frame sits at the centre of
            // mass, so that offset comes off. A collider 2 along x with the centre of mass at 0.5
            // ends at 1.5.
            btTransform now = ObjectPose(t).inverse() * ShapePose(*r->collider);
            now.setOrigin(now.getOrigin() - b.com);
            return now;
        };
        for (ColliderRec* r : b.solids) {
            // A new version alone is not enough: a collider that kept its pose in the body costs
            // no rebuild. moved has to come first in the test because it also records the version.
            if (moved(r) && r->shapeBuilt && b.inWorld && !IsIdentity(localPose(r).inverseTimes(r->local)))
                Queue(b);
        }
        for (ColliderRec* r : b.triggers) {
            if (moved(r) && b.inWorld) {
                r->local = localPose(r);
                UpdateTriggerProxies(b);
            }
        }
        if (stepping && b.inWorld) {
            if (b.hasMoveTarget) {
                b.hasMoveTarget = false;
                btTransform target =
                    ToBt(b.movePosition, b.moveRotation) * btTransform(btQuaternion::getIdentity(), b.com);
                b.body->setWorldTransform(target);
                // A kinematic body keeps its old interpolation transform, from which Bullet works
                // out the velocity; any other body gets both, so the jump is not read as motion.
                if (b.kinematicInWorld)
                    b.movedKinematic = true;  // Bullet gives it the velocity of this move
                else
                    b.body->setInterpolationWorldTransform(target);
                b.body->activate(true);
                world_->updateSingleAabb(b.body.get());
            }
            b.preVelocity = b.body->getLinearVelocity();
        }
    }
}

// SIZE_MAX marks a collider that is not in statics_, so adding or removing twice does nothing. The
// entry starts from the record's version, and a transform changed since then is picked up by the
// next SyncStatics.
void PhysicsWorld::AddStatic(ColliderRec& r) {
    if (r.staticIndex != SIZE_MAX) return;
    boundsDirty_ = true;
    r.staticIndex = statics_.size();
    statics_.push_back({r.collider->transform(), r.version, &r});
}

void PhysicsWorld::RemoveStatic(ColliderRec& r) {
    size_t at = r.staticIndex;
    if (at == SIZE_MAX) return;
    boundsDirty_ = true;
    // The last entry fills the gap, so the order is not kept. Taking out entry 1 of 4 moves entry
    // 3 to place 1, and its record must learn that index, or its own removal would hit the wrong
    // entry.
    if (at + 1 != statics_.size()) {
        statics_[at] = statics_.back();
        statics_[at].rec->staticIndex = at;
    }
    statics_.pop_back();
    r.staticIndex = SIZE_MAX;
}

void PhysicsWorld::SyncStatics() {
    for (StaticEntry& e : statics_) {
        uint64_t v = e.transform->version();
        if (v == e.version) continue;
        // Stored before the pose is checked, so a refused pose is not tried again until the
        // transform changes.
        e.version = v;
        ColliderRec& r = *e.rec;
        Transform* t = e.transform;
        if (!SameScale(t->lossyScale(), r.builtScale)) {
            r.shapeDirty = true;
            Queue(r);
            continue;
        }
        btTransform pose = ShapePose(*r.collider);
        if (!Finite(pose)) {
            if (!r.refusedPose)
                Log::Errorf(
                    "{}: position or rotation is not a finite number; the collider stays where it was",
                    Who(*r.collider));
            r.refusedPose = true;
            continue;
        }
        r.refusedPose = false;
        r.object->setWorldTransform(pose);
        world_->updateSingleAabb(r.object.get());
        boundsDirty_ = true;
    }
    // Layers, a few each step: a static collider moved to another layer follows within frames.
    for (size_t k = 0, n = std::min<size_t>(statics_.size(), 32); k < n; ++k) {
        // The cursor carries on between calls: at 32 a call, 100 statics are all seen within four.
        // It is checked on each turn because removals may have left it past the end.
        if (layerCursor_ >= statics_.size()) layerCursor_ = 0;
        ColliderRec& r = *statics_[layerCursor_++].rec;
        int layer = r.collider->gameObject()->layer();
        if (layer != r.info.layer) {
            r.info.layer = layer;
            RefreshProxy(r.object.get());
        }
    }
}

void PhysicsWorld::SyncTransforms() {
    SyncBodies(false);
    SyncStatics();
    Flush();
}

void PhysicsWorld::CapSpins() {
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        if (!b.inWorld || b.kinematicInWorld || !b.body->isActive()) continue;
        float cap = b.rb->maxAngularVelocity_;
        btVector3 w = b.body->getAngularVelocity();
        float w2 = w.length2();
        // Scaling the whole vector keeps the axis of spin. With a cap of 7, a spin of (0, 6, 8)
        // has length 10 and becomes (0, 4.2, 5.6).
        if (w2 > cap * cap) b.body->setAngularVelocity(w * (cap / std::sqrt(w2)));
    }
}

// Pushes against the part of a point's velocity that runs across a chosen axis and leaves the part
// along it alone. The axis has to be of unit length, or the split into ahead and across would be
// wrong.
void PhysicsWorld::ApplyCrossDrag(float dt) {
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        float c = b.rb->crossDrag_;
        if (c <= 0 || !b.inWorld || b.kinematicInWorld || !b.body->isActive()) continue;
        btRigidBody& body = *b.body;
        const btTransform& t = body.getWorldTransform();
        btVector3 rel = t.getBasis() * (ToBt(b.rb->crossDragPoint_) - b.com);
        btVector3 along = t.getBasis() * ToBt(b.rb->crossDragAxis_);
        // Despite its name the call wants an offset from the centre of mass in world axes, which
        // is what rel is.
        btVector3 v = body.getVelocityInLocalPoint(rel);
        btScalar ahead = v.dot(along);
        btVector3 across = v - along * ahead;
        float attack = std::atan2(float(across.length()), float(ahead)) * kRad2Deg;
        float stall = b.rb->crossDragStall_;
        // Full strength up to the stall angle, then a straight fall to nothing at one and a half
        // times it. With a stall of 20, 25 degrees gives 1 - 5 / 10 = 0.5 and 30 gives 0.
        float lift = attack <= stall ? 1.0f : std::max(0.0f, 1 - (attack - stall) / (0.5f * stall));
        // Never more than stops the cross motion there in one step.
        btScalar keep = std::min(btScalar(c * dt * lift), btScalar(1));
        // Dividing by the inverse mass multiplies by the mass, so keep is the share of the cross
        // velocity taken from the centre of mass: c of 3 at 0.02 s takes 6 percent before any
        // stall.
        body.applyImpulse(-across * (keep / body.getInvMass()), rel);
    }
}

void PhysicsWorld::WriteBack() {
    // Parents before children, so a child body's world pose lands where the step put it.
    byDepth_.clear();
    for (auto& bp : bodies_) {
        if (!bp->inWorld) continue;
        int d = 0;
        for (const Transform* t = bp->rb->transform()->parent(); t; t = t->parent()) ++d;
        bp->depth = d;
        byDepth_.push_back(bp.get());
    }
    std::stable_sort(byDepth_.begin(), byDepth_.end(),
                     [](BodyRec* a, BodyRec* b) { return a->depth < b->depth; });
    parents_.clear();
    for (BodyRec* b : byDepth_) {
        btRigidBody* body = b->body.get();
        if (body->getActivationState() == DISABLE_SIMULATION) {
            // Bullet drops a body whose bounds overflow (thrown by an absurd force).
            Log::Errorf(
                "{}: the body was thrown out of any sensible range; it is put back where it was, at rest",
                Who(*b->rb));
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            btTransform back =
                ToBt(b->cur.position, b->cur.rotation) * btTransform(btQuaternion::getIdentity(), b->com);
            body->setWorldTransform(back);
            body->setInterpolationWorldTransform(back);
            // setActivationState does not leave DISABLE_SIMULATION, so the state has to be forced.
            body->forceActivationState(ACTIVE_TAG);
            world_->updateSingleAabb(body);
            b->prev = b->cur;
            continue;
        }
        // A kinematic body counts as moved only when a move was made for this step; the flag is
        // dropped at once so that it lasts one step.
        bool moves = b->kinematicInWorld ? b->movedKinematic : body->isActive();
        b->movedKinematic = false;
        b->moved = moves;
        // Bullet never puts a kinematic body to sleep itself (it counts as static). One left
        // where it is goes to sleep: no bounds update each step, and what rests on it may sleep.
        if (b->kinematicInWorld && !moves && body->isActive() &&
            body->getLinearVelocity().length2() < kKinematicStill &&
            body->getAngularVelocity().length2() < kKinematicStill) {
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->setActivationState(ISLAND_SLEEPING);
        }
        if (!moves) {
            b->prev = b->cur;
            continue;
        }
        const btTransform& com = body->getWorldTransform();
        if (!Finite(com) || !Finite(body->getLinearVelocity()) || !Finite(body->getAngularVelocity())) {
            Log::Errorf("{}: the body's motion became not a number; it is put back where it was, at rest",
                        Who(*b->rb));
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            btTransform back =
                ToBt(b->cur.position, b->cur.rotation) * btTransform(btQuaternion::getIdentity(), b->com);
            body->setWorldTransform(back);
            body->setInterpolationWorldTransform(back);
            b->prev = b->cur;
            continue;
        }
        // Undoes the centre of mass shift: an unrotated body at height 2 with its centre of mass
        // 0.5 up gives an object at 1.5.
        btTransform obj = com * btTransform(btQuaternion::getIdentity(), -b->com);
        Pose p{FromBt(obj.getOrigin()), FromBt(obj.getRotation())};
        Transform* t = b->rb->transform();
        if (const Transform* parent = t->parent()) {
            // Siblings share a parent (the bike's root): invert it once. A parent written in
            // this pass was written before any child asks (depth order), so the entry is fresh.
            ParentInverse* pi = nullptr;
            for (ParentInverse& e : parents_)
                if (e.parent == parent) pi = &e;
            if (!pi) {
                parents_.push_back({parent, parent->worldToLocalMatrix(), parent->rotation().Inverse()});
                pi = &parents_.back();
            }
            t->set_localPosition(pi->inverse.MultiplyPoint(p.position));
            t->set_localRotation(pi->rotation * p.rotation);
        } else {
            t->set_localPosition(p.position);
            t->set_localRotation(p.rotation);
        }
        b->prev = b->cur;
        b->cur = p;
    }
    // Versions are read after all poses are written, so they are final. Without this record the
    // next SyncBodies would take these writes for a script's and teleport bodies to where they
    // already are.
    for (BodyRec* b : byDepth_) {
        b->version = b->rb->transform()->version();
        for (ColliderRec* r : b->solids) r->version = r->collider->transform()->version();
        for (ColliderRec* r : b->triggers) r->version = r->collider->transform()->version();
        if (b->moved) UpdateTriggerProxies(*b);
    }
}

void PhysicsWorld::ParkFallen() {
    // Looked at twice a second: a piece takes far longer than that to fall past the margin.
    if (parkCountdown_-- > 0) return;
    // One call in 50 does the work, which at 0.02 s a step makes the twice a second above.
    parkCountdown_ = 49;
    // The box round the static shapes is rebuilt only after one was added, removed or moved. With
    // no static in the world there is nothing to measure against, and nothing is parked.
    if (boundsDirty_) {
        boundsDirty_ = false;
        hasBounds_ = false;
        for (const StaticEntry& e : statics_) {
            const btCollisionObject* o = e.rec->object.get();
            if (!o || !e.rec->objectInWorld) continue;
            btVector3 lo, hi;
            o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
            if (!hasBounds_) {
                boundsLo_ = lo, boundsHi_ = hi, hasBounds_ = true;
            } else {
                boundsLo_.setMin(lo);
                boundsHi_.setMax(hi);
            }
        }
    }
    if (!hasBounds_) return;
    // Far enough past the last static thing that the camera following the bike never sees
    // the piece stop, and nothing it could touch is left below or beside it.
    const btVector3 margin(kParkMarginSide, kParkMarginBelow, kParkMarginSide);
    const btVector3 lo = boundsLo_ - margin, hi = boundsHi_ + margin;
    for (auto& bp : bodies_) {
        BodyRec& b = *bp;
        if (!b.inWorld || b.kinematicInWorld || !b.joints.empty() || !b.body->isActive()) continue;
        btVector3 blo, bhi;
        b.body->getAabb(blo, bhi);
        // The body's whole box has to be below or beyond a side. Being above is not tested, since
        // a body up there can still fall back.
        bool out =
            bhi.y() < lo.y() || bhi.x() < lo.x() || blo.x() > hi.x() || bhi.z() < lo.z() || blo.z() > hi.z();
        if (!out) continue;
        RemoveBodyFromWorld(b);
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        b.parked = true;
        // WriteBack sets this just for bodies in the world, so it is lowered by hand.
        b.moved = false;
    }
}

size_t PhysicsWorld::awakeBodyCount() const {
    size_t n = 0;
    for (const auto& b : bodies_) n += b->inWorld && b->body->isActive() ? 1 : 0;
    return n;
}

size_t PhysicsWorld::parkedBodyCount() const {
    size_t n = 0;
    for (const auto& b : bodies_) n += b->parked ? 1 : 0;
    return n;
}

namespace {

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

}  // namespace

void PhysicsWorld::Step(float dt) {
    // Written this way round, the test turns away NaN as well as zero and negative steps.
    if (!(dt > 0)) return;
    if (!trace_) {
        trace_ = std::make_unique<StepTrace>();
        if (const char* path = std::getenv("SL_STEP_TRACE")) trace_->file = std::fopen(path, "a");
    }
    if (!trace_->file) {
        StepOnce(dt);
        return;
    }
    StepTrace& tr = *trace_;
    double t0 = ThreadSeconds();
    StepOnce(dt);
    tr.spent += ThreadSeconds() - t0;
    ++tr.steps;
    tr.clock += dt;
    // A trace line covers one second of simulated time. The half step of slack absorbs rounding:
    // at 0.02 s the limit is 0.99, which 49 steps (0.98) miss and the 50th reaches.
    if (tr.clock >= 1.0f - dt * 0.5f) {
        std::fprintf(tr.file, "%d %d %.1f %d %zu %d %d\n", tr.second, tr.steps, tr.spent * 1e6,
                     world_->getNumCollisionObjects(), awakeBodyCount(),
                     broadphase_->getOverlappingPairCache()->getNumOverlappingPairs(),
                     dispatcher_->getNumManifolds());
        std::fflush(tr.file);
        ++tr.second;
        tr.steps = 0;
        tr.spent = 0;
        tr.clock = 0;
    }
}

void PhysicsWorld::StepOnce(float dt) {
    unloading_ = false;
    // Redone only when the step length changes. The smaller of a joint's two limits is finite as
    // soon as either is, so a joint that cannot break is left alone.
    if (dt != lastStep_) {
        lastStep_ = dt;
        for (auto& b : bodies_) ApplyBodySettings(*b);
        for (auto& j : joints_)  // break thresholds are impulses per step
            if (j->constraint && std::isfinite(std::min(j->joint->breakForce(), j->joint->breakTorque())))
                Queue(*j);
    }
    SyncBodies(true);
    SyncStatics();
    Flush();
    ApplyCrossDrag(dt);
    CapSpins();  // after this step's impulses, so the solver never drives a wheel past its cap
    // Zero substeps makes Bullet advance by exactly dt in one go, with no leftover time carried
    // over.
    world_->stepSimulation(dt, 0, dt);
    // Bullet refreshes its boxes before it moves the bodies, so they now lag behind the poses.
    aabbsStale_ = true;
    WriteBack();
    CheckJoints();
    ScanContacts();
    ParkFallen();
}

}  // namespace sl::physics
