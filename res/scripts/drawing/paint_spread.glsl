// Paint spread: inside a circle that grows from the tapped pixel the colour layer shows as it
// is after the fill, outside it as it was before; the line art lies over both. The rim wobbles
// a little and carries a thin wet edge, like paint soaking into paper.
uniform sampler2D previous_layer;
uniform sampler2D line_art;
uniform vec4 line_tint;
uniform vec2 image_size;
uniform vec2 origin;
uniform float radius;

vec4 over(vec4 top, vec4 bottom) {
    float a = top.a + bottom.a * (1.0 - top.a);
    if (a <= 0.0001) return vec4(0.0);
    vec3 rgb = (top.rgb * top.a + bottom.rgb * bottom.a * (1.0 - top.a)) / a;
    return vec4(rgb, a);
}

void main() {
    vec2 pos = v_uv * image_size;
    vec2 rel = pos - origin;
    float d = length(rel);
    float angle = atan(rel.y, rel.x);
    // Never inside the radius: every pixel within it already shows the new colour.
    float amplitude = min(4.0, radius * 0.06);
    float wobble = amplitude * (0.5 + 0.3 * sin(angle * 7.0 + radius * 0.045) +
                                0.2 * sin(angle * 13.0 - radius * 0.031));
    float edge = radius + wobble;
    float inside = 1.0 - smoothstep(edge, edge + 1.6, d);
    vec4 now = texture(u_texture, v_uv);
    vec4 before = texture(previous_layer, v_uv);
    vec4 paint = mix(before, now, inside);
    float rim = (1.0 - smoothstep(0.0, 3.0, abs(d - edge + 1.5))) * step(2.0, radius);
    paint.rgb *= 1.0 - 0.22 * rim * now.a * inside;
    vec4 lines = texture(line_art, v_uv) * line_tint;
    frag_color = over(lines, paint) * v_color;
}
